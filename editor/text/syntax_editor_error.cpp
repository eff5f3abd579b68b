// The editor component's exception base; every editor error derives from it.
#include "editor/text/syntax_editor_error.h"
