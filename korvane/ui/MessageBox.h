#pragma once
// Message boxes of the program. Every one goes through AfxMessageBox, so that
// tests can answer them instead of a user (SetMessageBoxHandler).

#include <functional>

#include <QString>

class QWidget;

// Buttons and icons of a message box, and the answers.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_YESNO = 0x04;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDOK_ANSWER = 1;

using MessageBoxHandler = std::function<int(QWidget* parent, const QString& text, int type)>;

// Shows `text` with the program's name as caption; returns the answer (IDOK_ANSWER,
// IDYES or IDNO).
int AfxMessageBox(const QString& text, int type = MB_OK, QWidget* parent = nullptr);
// Replaces the message box; an empty function restores the real one.
void SetMessageBoxHandler(MessageBoxHandler handler);
