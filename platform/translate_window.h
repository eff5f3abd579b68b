// The translation pass over a window's texts.
#pragma once

class QWidget;

namespace orv {

// Translates the captions, labels, button and tab texts, titles, hints and
// placeholders of the window, its child widgets and its actions through the
// active dictionary. The English texts are kept on the objects, so a later pass
// after a change of language starts from them again. An object whose property
// "orvNoTranslate" is true is skipped together with everything below it.
void TranslateWindow(QWidget *window);

} // namespace orv
