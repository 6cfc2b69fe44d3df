#pragma once

class QString;
class QWidget;

// Opens window's right-click menu and triggers the item with that text, if the
// menu holds it enabled; the menu is closed either way. True when triggered.
bool TriggerWindowMenuItem(QWidget* window, const QString& text);
