// The editor component's exception base; every editor error derives from it.
#include "editor/syntax_editor_error.h"
