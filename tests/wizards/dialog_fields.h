// A wizard dialog's fields by object name, read and typed into as the user would.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::testing {

template <class T = QWidget>
T *child(QWidget &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline QComboBox *combo(QWidget &dialog, const char *name) { return child<QComboBox>(dialog, name); }

// The text of a combo box, a line edit, a label or a spin field.
inline QString textOf(QWidget &dialog, const char *name)
{
    QWidget *w = child(dialog, name);
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = w->findChild<QLineEdit *>())
        return e->text();
    return QString();
}

// The edit a field types into: a line edit, a combo box's edit or a spin field's.
inline QLineEdit *editOf(QWidget &dialog, const char *name)
{
    QWidget *w = child(dialog, name);
    if (!w)
        return nullptr;
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->lineEdit();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e;
    return w->findChild<QLineEdit *>();
}

// As the user types it, into a line edit, a combo box's edit or a spin field's.
inline void type(QWidget &dialog, const char *name, const QString &text)
{
    QLineEdit *edit = editOf(dialog, name);
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// Typed as the user types it after clicking into the field, then Tab: the
// field loses the focus, as it does before the user clicks Ok.
inline void typeThenTab(QWidget &dialog, const char *name, const QString &text)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.window()));
    QLineEdit *edit = editOf(dialog, name);
    ASSERT_NE(edit, nullptr) << name;
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000)) << name;
    // The keys go where a keyboard sends them: to the focus widget, which for
    // a combo box or a spin field is the box, not its edit.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    else
        QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 5000)) << name << " kept the focus";
}

} // namespace orv::testing
