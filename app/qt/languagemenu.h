#pragma once
// The language button's menu: the 27 languages by their own names, English
// first and bold, the one in use checked, the menu's right edge under the
// button's. UI thread.
class QWidget;

// Shows the menu under button (parent owns it while it is open) and returns
// the command of the language chosen, or -1 when none was.
int ChooseLanguageCommand(QWidget* parent, QWidget* button);
