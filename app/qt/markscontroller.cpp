/*
 * Sits between the playback session, the telemetry, the marks store and the widgets.
 * RecordingStarted loads the current drive's marks. ShowMarks turns them into slider pins,
 * drive-bar moments and list rows, and it runs again after every drop, rename, removal and each
 * time the list is opened. The list's signals come back as a seek request or as Rename and Remove.
 * The slider, bar and record list are each checked for null, so SetParts can leave any of them
 * out. A store that fails to save is reported either as the "not saved" text returned for the
 * picture or as a warning box over the list.
 */
#include "markscontroller.h"

#include "appstate.h"
#include "cbitmapslider.h"
#include "crecord.h"
#include "drivebar.h"
#include "formatclock.h"
#include "keytable.h"
#include "marklist.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playerlayout.h"
#include "playertexts.h"
#include "playingtelemetry.h"
#include "positionmath.h"
#include "recordlistmodel.h"
#include "telemetrystrip.h"
#include "telemetrytrack.h"
#include "uiseam.h"

#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {
// The separator that joins the pieces of a row's tooltip and of a returned note.
const QString kDot = QStringLiteral(u" \u00B7 ");

// Rejects NaN and infinities, coordinates out of range, and only the exact pair 0/0. For example,
// (0, 12.5) counts as a place because only one of the two is zero.
bool isPlace(double latitude, double longitude)
{
    // 0/0 is a log's "no fix".
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90
           && std::fabs(longitude) <= 180 && (latitude != 0 || longitude != 0);
}

QString placeText(const DriveMark& mark)
{
    // Five decimals, so 48.1371234 shows as 48.13712; a mark without a place shows an en dash.
    return mark.hasPlace ? QString::number(mark.latitude, 'f', 5) + QStringLiteral(", ")
                               + QString::number(mark.longitude, 'f', 5)
                         : QStringLiteral(u"\u2013");
}
}  // namespace

MarksController::MarksController(const PlaybackSession& session, const PlayingTelemetry& telemetry, QWidget* window,
                                 const QString& storePath)
    : QObject(window), m_session(session), m_telemetry(telemetry),
      m_store(storePath.isEmpty() ? MarkStore::UserFilePath() : storePath), m_list(new MarkList(window))
{
    // Over the right-hand panels, which it leaves in place beneath it.
    const PlayerLayout::Place& frame = PlayerLayout::PlaceOf(PlayerId::kPanelFrame);
    // The list is inset 8 px on each side, 40 px at the top and 40 px at the bottom. For example,
    // a 300×500 frame at (700, 100) gives a list at (708, 140) that is 284×420.
    m_list->setGeometry(frame.x + 8, frame.y + 40, frame.width - 16, frame.height - 80);
    m_list->hide();
    connect(m_list, &MarkList::goRequested, this, [this](qint64 id) {
        // A mark that has disappeared since the click was made (Find returns null) causes no seek.
        if (const DriveMark* mark = m_marks.Find(id))
            emit seekRequested(mark->driveSeconds);
    });
    connect(m_list, &MarkList::renameRequested, this, &MarksController::Rename);
    connect(m_list, &MarkList::deleteRequested, this, &MarksController::Remove);
}

MarksController::~MarksController() = default;

void MarksController::SetParts(CBitmapSlider* slider, DriveBar* bar, CRecord* record)
{
    m_slider = slider;
    m_bar = bar;
    m_record = record;
    // The record list asks the store whether a drive, named by its first recording, is starred.
    if (m_record)
        m_record->SetStarQuery([this](const QString& firstRecording) { return m_store.IsStarred(firstRecording); });
}

void MarksController::RecordingStarted()
{
    m_marks.Load(m_session.CurrentDrive());
    ShowMarks();
}

void MarksController::ShowMarks()
{
    if (m_slider) {
        // Pin positions are worked out from the playing drive's index and duration, in slider
        // units.
        const std::vector<int> values = m_marks.SliderValues(m_session.DriveIndex(), m_session.DurationSeconds());
        m_slider->SetPins(QVector<int>(values.begin(), values.end()));
    }
    std::vector<MarkList::Row> rows;
    std::vector<double> moments;
    for (const DriveMark& mark : m_marks.Marks()) {
        moments.push_back(mark.driveSeconds);
        // Only the file name goes into the tooltip, without its folder.
        const QString file = QFileInfo(m_marks.CurrentDrive().recording(mark.recording).file()).fileName();
        const QString time = TimeText(mark);
        // The tooltip joins, in this order, the file, the time into the recording, the list's time
        // text and the place, and adds the note only when there is one.
        rows.push_back({mark.id, time, placeText(mark), mark.note,
                        file + kDot + FormatClock(static_cast<long long>(mark.seconds)) + kDot + time + kDot
                            + placeText(mark) + (mark.note.isEmpty() ? QString() : kDot + mark.note)});
    }
    if (m_bar)
        m_bar->SetPins(std::move(moments));
    m_list->SetRows(rows);
}

QString MarksController::TimeText(const DriveMark& mark) const
{
    const QDateTime clock = m_marks.CurrentDrive().dateTimeAt(mark.driveSeconds);
    // When there is no clock, the recording index is zero-based, so +1 is added. For example,
    // index 1 at 65 s reads "2 · " followed by FormatClock(65).
    if (clock.isValid())
        return clock.toString(QStringLiteral("HH:mm:ss"));
    // No clock: the recording's number in the drive and the time into it.
    return QStringLiteral("%1 \u00B7 %2").arg(mark.recording + 1).arg(FormatClock(static_cast<long long>(mark.seconds)));
}

std::optional<MarkPlace> MarksController::PlaceNow() const
{
    // The playing moment as a slider position, clamped to 0..kSliderEnd, is the index used for
    // both telemetry sources below.
    const int k = std::clamp(SliderPositionFor(m_session.CurrentSeconds(), m_session.DurationSeconds()), 0,
                             kSliderEnd);
    // The telemetry loaded for the playing path is tried first. The camera log is used only when
    // its record name is the playing path and it has a drawable track.
    if (m_telemetry.Path() == m_session.Path())
        if (const TimedSample* sample = m_telemetry.SampleAt(k, TimedSample::Position))
            if (isPlace(sample->latitude, sample->longitude))
                return MarkPlace{sample->latitude, sample->longitude};
    // The camera's log, which the strip reads for the playing recording.
    const TelemetryTrack& log = TheTelemetryTrack();
    if (CurrentRecordName == m_session.Path() && HasDrawableTrack(log.sampleCount)) {
        // SampleIndex maps the slider position onto the log's own sample count.
        const int sample = SampleIndex(k, log.sampleCount);
        if (isPlace(log.latitude[sample], log.longitude[sample]))
            return MarkPlace{log.latitude[sample], log.longitude[sample]};
    }
    return std::nullopt;
}

QString MarksController::Drop(QWidget* parent)
{
    // With no engine or no drive there is nothing to mark, and the empty return shows no note.
    if (!m_session.HasEngine() || m_session.DriveIndex() < 0)
        return {};
    // If the loaded marks belong to another drive, the playing drive is loaded first, so the mark
    // lands in the right drive.
    if (m_marks.CurrentDrive().indexOf(m_session.Path()) < 0)
        m_marks.Load(m_session.CurrentDrive());
    // The moment the key was pressed, whatever plays on while the note is typed.
    const double at = m_session.DriveSeconds();
    // The place is taken before the dialog as well, so it matches the moment stored in at.
    const std::optional<MarkPlace> place = PlaceNow();
    const std::optional<QString> note =
        UiSeam::AskText(parent, PlayerText(kPlayerTextMark), PlayerText(kPlayerTextMarkNotePrompt), QString());
    // A cancelled dialog stores nothing and returns empty.
    if (!note)
        return {};
    const std::optional<qint64> id = m_marks.Drop(at, *note, place);
    if (!id)
        return PlayerText(kPlayerTextMarkNotSaved);
    ShowMarks();
    const DriveMark* mark = m_marks.Find(*id);
    return PlayerText(kPlayerTextMark) + kDot + TimeText(*mark) + (mark->note.isEmpty() ? QString() : kDot + mark->note);
}

void MarksController::Rename(qint64 id)
{
    const DriveMark* mark = m_marks.Find(id);
    if (!mark)
        return;
    const std::optional<QString> note =
        UiSeam::AskText(m_list, PlayerText(kPlayerTextMark), PlayerText(kPlayerTextMarkNotePrompt), mark->note);
    // Cancelling keeps the old note without a warning; a warning appears only when a new note
    // could not be stored. The rows are redrawn in every case.
    if (note && !m_marks.Rename(id, *note))
        UiSeam::Warn(m_list, PlayerText(kPlayerTextMarks), PlayerText(kPlayerTextMarkNotSaved));
    ShowMarks();
}

void MarksController::Remove(qint64 id)
{
    // The rows are redrawn whether or not the removal was stored.
    if (!m_marks.Remove(id))
        UiSeam::Warn(m_list, PlayerText(kPlayerTextMarks), PlayerText(kPlayerTextMarkNotSaved));
    ShowMarks();
}

void MarksController::ToggleList()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    // The texts are set again on every opening, so the list follows a language change made while
    // it was hidden.
    m_list->Relabel();
    ShowMarks();
    m_list->show();
    // The list is raised above the panels it covers.
    m_list->raise();
}

QString MarksController::ToggleStar()
{
    // The same guard as the menu item: without a playing path or a loaded drive, nothing is
    // starred and no note is returned.
    if (m_session.Path().isEmpty() || m_marks.CurrentDrive().empty())
        return {};
    // The new state is the opposite of the stored one; if it cannot be written, only the not-saved
    // text comes back and the record list is not refreshed.
    const bool starred = !m_marks.IsStarred();
    if (!m_marks.SetStarred(starred))
        return PlayerText(kPlayerTextMarkNotSaved);
    if (m_record)
        m_record->ShowStars();
    return PlayerText(starred ? kPlayerTextDriveStarred : kPlayerTextDriveUnstarred);
}

void MarksController::AddMenuItems(QMenu& menu)
{
    const bool playing = m_session.HasEngine();
    // Shown beside the items only; the window's own shortcuts from the key table do the work.
    const auto item = [&](int text, int command, QKeyCombination keys) {
        QAction* action = menu.addAction(PlayerText(text));
        action->setShortcut(QKeySequence(keys));
        action->setShortcutContext(Qt::WidgetShortcut);
        // A click emits the same command id as the key, so the menu and the keyboard take one path
        // through the window.
        connect(action, &QAction::triggered, this, [this, command] { emit commandRequested(command); });
        return action;
    };
    item(kPlayerTextMarkMenu, PlayerKeyCommand::kDropMark, QKeyCombination(Qt::Key_B))->setEnabled(playing);
    item(kPlayerTextMarks, PlayerKeyCommand::kShowMarks, QKeyCombination(Qt::ShiftModifier, Qt::Key_B))
        ->setEnabled(!m_session.Path().isEmpty());
    QAction* star = item(kPlayerTextStarredDrive, PlayerKeyCommand::kToggleStar, QKeyCombination(Qt::Key_Asterisk));
    star->setCheckable(true);
    star->setChecked(m_marks.IsStarred());
    star->setEnabled(!m_marks.CurrentDrive().empty() && !m_session.Path().isEmpty());
}
