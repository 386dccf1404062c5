#pragma once
// The keyboard as the user works it, for the tests and pictures that press
// keys in a window: the window shown and made the active one, so that it gets
// the keys, and a key pressed on it.

#include <QApplication>
#include <QTest>
#include <QWidget>

// Shows `window` and makes it the active window; whether it became active.
[[nodiscard]] inline bool ShowActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// A key pressed as the user presses it: it goes to the widget with the
// keyboard focus, or to the window when none has it.
inline void Press(QWidget& window, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window, key);
    QApplication::processEvents();
}
