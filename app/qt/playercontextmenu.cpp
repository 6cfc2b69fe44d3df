/*
 * Builds and shows the main window's right-click menu, with a fresh QMenu at each call to Exec.
 * Each of the player's own items either emits commandRequested with a command id or emits
 * noteRequested with the text that loading a GPS track returns. The marks, clip export and still
 * controllers then append their own items below, in that order.
 */
#include "playercontextmenu.h"

#include "caboutdlg.h"
#include "clipexportcontroller.h"
#include "keytable.h"
#include "markscontroller.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playertexts.h"
#include "stillfromframes.h"
#include "timedtelemetryview.h"

#include <QMenu>

PlayerContextMenu::PlayerContextMenu(QWidget* window, const PlaybackSession& session, TimedTelemetryView& timed,
                                     MarksController& marks, ClipExportController& clipExport,
                                     StillFromFrames& stills)
    : QObject(window), m_window(window), m_session(session), m_timed(timed), m_marks(marks),
      m_clipExport(clipExport), m_stills(stills)
{
}

void PlayerContextMenu::Exec(const QPoint& globalPos)
{
    QMenu menu(m_window);
    const QString text = CAboutDlg::MenuItemText();
    if (!text.isEmpty()) {
        // The about item and its separator appear only when the about dialog gives a non-empty
        // text.
        menu.addAction(text, this, [this] { emit commandRequested(PlayerId::kAboutCommand); });
        menu.addSeparator();
    }
    QAction* drive = menu.addAction(PlayerText(kPlayerTextContinuousPlay));
    drive->setCheckable(true);
    // The check mark is read from the session as the menu is built, so it shows the state at this
    // right click.
    drive->setChecked(m_session.IsContinuousPlayOn());
    connect(drive, &QAction::triggered, this, [this] { emit commandRequested(PlayerKeyCommand::kToggleContinuousPlay); });
    QAction* track = menu.addAction(PlayerText(kPlayerTextLoadGpsTrack), this,
                                    [this] { emit noteRequested(m_timed.LoadTrack(m_window)); });
    track->setEnabled(m_session.HasEngine());
    m_marks.AddMenuItems(menu);
    m_clipExport.AddMenuItems(menu);
    m_stills.AddMenuItem(menu);
    menu.exec(globalPos);
}
