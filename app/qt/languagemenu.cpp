#include "languagemenu.h"

#include "playerids.h"
#include "uitexttable.h"

#include <QMenu>
#include <QWidget>

int ChooseLanguageCommand(QWidget* parent, QWidget* button)
{
    QMenu menu(parent);
    for (int i = 0; i < kLanguageCount; ++i) {
        QAction* action = menu.addAction(QString::fromUtf16(LanguageNames[i]));
        // Only the language in use carries the check mark.
        action->setCheckable(i == CurrentLanguage);
        action->setChecked(i == CurrentLanguage);
        action->setData(PlayerId::kFirstLanguageMenuCommand + i);
        if (i == 0) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu.setDefaultAction(action);
        }
    }
    // Right edge under the button's right edge, top at its bottom.
    const QPoint anchor = button->mapToGlobal(QPoint(button->width(), button->height()));
    menu.ensurePolished();
    const QPoint topLeft(anchor.x() - menu.sizeHint().width(), anchor.y());
    QAction* chosen = menu.exec(topLeft);
    return chosen ? chosen->data().toInt() : -1;
}
