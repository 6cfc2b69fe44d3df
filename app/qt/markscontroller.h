#pragma once
// The user's marks with notes beside the main window: B drops one at the
// playing moment on the drive's clock (its note asked through the dialog
// seam), the marks shown as pins under the slider and on the drive bar, their
// list (MarkList: a click goes there, a mark renamed or deleted), and the
// playing drive starred as a favourite, which the record list shows. The
// marks live in the user's data folder (DriveMarks over MarkStore). It reads
// the session and the telemetry, paints the pins of the parts it is given,
// asks for seeks and commands through signals and never calls the window.
// UI thread; owned by the main window.
#include "drivemarks.h"
#include "markstore.h"

#include <QObject>
#include <QString>

class CBitmapSlider;
class CRecord;
class DriveBar;
class MarkList;
class PlaybackSession;
class PlayingTelemetry;
class QMenu;
class QWidget;

class MarksController : public QObject {
    Q_OBJECT
public:
    // storePath: the marks' file; empty for the user's (MarkStore::UserFilePath).
    MarksController(const PlaybackSession& session, const PlayingTelemetry& telemetry, QWidget* window,
                    const QString& storePath = QString());
    ~MarksController() override;

    // Where the pins go, and the list whose stars follow.
    void SetParts(CBitmapSlider* slider, DriveBar* bar, CRecord* record);

    // A recording started or was handed over to: its drive's marks and pins.
    void RecordingStarted();
    // B: the note asked for over parent, the mark dropped at the playing moment.
    // The note for the picture, or empty when nothing plays or it was cancelled.
    QString Drop(QWidget* parent);
    // Shift+B: the list shown or hidden.
    void ToggleList();
    // *: the playing drive starred or not; the note for the picture.
    QString ToggleStar();
    // The window menu's items.
    void AddMenuItems(QMenu& menu);

    const DriveMarks& Marks() const { return m_marks; }
    MarkList* List() const { return m_list; }
    const MarkStore& Store() const { return m_store; }

signals:
    // A moment of the drive to go to (a click in the list).
    void seekRequested(double driveSeconds);
    // A menu click gives the command of its key.
    void commandRequested(int id);

private:
    void ShowMarks();
    void Rename(qint64 id);
    void Remove(qint64 id);
    // Where the playing moment is, when the telemetry knows.
    std::optional<MarkPlace> PlaceNow() const;
    // The list's text for a mark's time: the camera's clock, else the recording and its seconds.
    QString TimeText(const DriveMark& mark) const;

    const PlaybackSession& m_session;
    const PlayingTelemetry& m_telemetry;
    MarkStore m_store;
    DriveMarks m_marks{m_store};
    MarkList* m_list = nullptr;
    CBitmapSlider* m_slider = nullptr;
    DriveBar* m_bar = nullptr;
    CRecord* m_record = nullptr;
};
