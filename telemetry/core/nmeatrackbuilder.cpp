/*
 * Collects parsed sentences in file order and turns them into TimedSamples. addLine and addText
 * parse text, and addSentence files each sentence as a fix, or as an accelerometer entry tied to
 * the fix before it. It merges an RMC and a GGA that share a time of day into one fix. finish,
 * called after all input, gives each fix its seconds from the container time or from its clock,
 * with midnight rollover. It spreads untimed accelerometer lines across the gap between fixes,
 * then sorts the track. The capacity counts fixes and accelerometer entries together.
 */
#include "nmeatrackbuilder.h"

#include <algorithm>

namespace {

constexpr std::int64_t kDayMs = 86400000;

}  // namespace

bool NmeaTrackBuilder::addLine(std::string_view line, std::optional<double> seconds)
{
    NmeaSentence sentence;
    if (!ParseNmeaSentence(line, sentence)) {
        // Only checksum failures count as damage; other sentence types and bad fields are refused
        // without a count.
        m_damaged += sentence.damaged ? 1 : 0;
        return false;
    }
    return addSentence(sentence, seconds);
}

bool NmeaTrackBuilder::addSentence(const NmeaSentence& s, std::optional<double> seconds)
{
    // Once full, the builder refuses every later sentence without counting it, and finish marks
    // the track truncated.
    if (m_fixes.size() + m_accel.size() >= m_capacity) {
        m_full = true;
        return false;
    }
    ++m_sentences;
    if (s.kind == NmeaSentence::Kind::GSensor) {
        Entry e;
        e.sample.fields = TimedSample::Accel;
        e.sample.accelX = s.accel[0];
        e.sample.accelY = s.accel[1];
        e.sample.accelZ = s.accel[2];
        e.seconds = seconds;
        // The index of the latest fix, or -1 when no fix has come yet; finish uses it to place the
        // line in time.
        e.afterFix = static_cast<int>(m_fixes.size()) - 1;
        m_accel.push_back(e);
        return true;
    }
    Entry e;
    e.seconds = seconds;
    if (s.hasDate) {
        // Remembers the midnight of this date, so later time-only sentences such as GGA get a full
        // UTC value.
        m_dateMs = s.utcMs - s.msOfDay;
        e.clockMs = s.utcMs;
        e.clocked = true;
        e.sample.utcMs = s.utcMs;
        e.sample.fields |= TimedSample::Utc;
    } else if (s.hasTime) {
        // Before any date is known, clockMs is only the time of day; it still orders fixes but
        // sets no Utc field.
        e.clockMs = (m_dateMs >= 0 ? m_dateMs : 0) + s.msOfDay;
        e.clocked = true;
        if (m_dateMs >= 0) {
            e.sample.utcMs = e.clockMs;
            e.sample.fields |= TimedSample::Utc;
        }
    }
    if (s.hasPosition) {
        e.sample.latitude = s.latitude;
        e.sample.longitude = s.longitude;
        e.sample.fields |= TimedSample::Position;
    }
    if (s.hasSpeed) {
        e.sample.speed = s.speedKmh;
        e.sample.fields |= TimedSample::Speed;
    }
    // RMC and GGA of one moment describe one fix.
    if (!m_fixes.empty() && e.clocked && m_fixes.back().clocked
        && m_fixes.back().clockMs % kDayMs == e.clockMs % kDayMs) {
        // The clocks are compared modulo a day because a GGA from before the first dated RMC holds
        // only its time of day, while the RMC holds date plus time. Only the latest fix is merged
        // with, and the new sentence's container seconds are dropped in favour of the earlier
        // one's.
        Entry& last = m_fixes.back();
        const bool rmc = s.kind == NmeaSentence::Kind::Rmc;
        // An RMC position always replaces the stored one; a GGA position fills the gap only when
        // the fix has none yet.
        if (e.sample.has(TimedSample::Position) && (rmc || !last.sample.has(TimedSample::Position))) {
            last.sample.latitude = e.sample.latitude;
            last.sample.longitude = e.sample.longitude;
            last.sample.fields |= TimedSample::Position;
        }
        if (e.sample.has(TimedSample::Speed)) {
            last.sample.speed = e.sample.speed;
            last.sample.fields |= TimedSample::Speed;
        }
        if (e.sample.has(TimedSample::Utc)) {
            last.sample.utcMs = e.sample.utcMs;
            last.sample.fields |= TimedSample::Utc;
            // The clock takes the dated value, so later comparisons and finish use the full time.
            last.clockMs = e.clockMs;
        }
        return true;
    }
    m_fixes.push_back(e);
    return true;
}

int NmeaTrackBuilder::addText(std::string_view text)
{
    int taken = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (addLine(text.substr(0, end)))
            ++taken;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return taken;
}

void NmeaTrackBuilder::finish(TimedTrack& track) const
{
    track.damagedSamples += m_damaged;
    if (m_full)
        track.markTruncated();
    std::vector<double> fixSeconds(m_fixes.size(), 0.0);
    // Sentences without a container time count from the first clocked one; a
    // time of day that goes back by more than half a day has passed midnight.
    std::int64_t first = 0, previous = 0, dayCarry = 0;
    bool started = false;
    for (std::size_t i = 0; i < m_fixes.size(); ++i) {
        const Entry& e = m_fixes[i];
        if (e.seconds) {
            fixSeconds[i] = *e.seconds;
            continue;
        }
        if (!e.clocked) {
            // A fix with neither a container time nor a clock takes the previous fix's seconds, or
            // 0 for the first.
            fixSeconds[i] = i > 0 ? fixSeconds[i - 1] : 0.0;
            continue;
        }
        std::int64_t clock = e.clockMs + dayCarry;
        // Example: previous 86399000 (23:59:59), next 1000 (00:00:01); 1000 < 86399000 - 43200000,
        // so a day is added and the next fix lands 2 s later.
        if (started && clock < previous - kDayMs / 2) {
            dayCarry += kDayMs;
            clock += kDayMs;
        }
        if (!started) {
            first = clock;
            started = true;
        }
        previous = clock;
        fixSeconds[i] = static_cast<double>(clock - first) / 1000.0;
    }
    for (std::size_t i = 0; i < m_fixes.size(); ++i) {
        TimedSample s = m_fixes[i].sample;
        s.seconds = fixSeconds[i];
        // A fix that holds only a time of day, with no date, position or speed, has no fields and
        // is left out.
        if (s.fields != 0)
            track.add(s);
    }
    // Accelerometer lines: spread over the gap after the fix they follow.
    for (std::size_t i = 0; i < m_accel.size();) {
        std::size_t j = i;
        while (j < m_accel.size() && m_accel[j].afterFix == m_accel[i].afterFix && !m_accel[j].seconds)
            ++j;
        // j equals i only when entry i carries its own container time, which is then used as it
        // stands.
        if (j == i) {
            TimedSample s = m_accel[i].sample;
            s.seconds = *m_accel[i].seconds;
            track.add(s);
            ++i;
            continue;
        }
        const int fix = m_accel[i].afterFix;
        // Lines before any fix start at 0; with no later fix, or one that is not later, they span
        // one second.
        const double start = fix >= 0 ? fixSeconds[static_cast<std::size_t>(fix)] : 0.0;
        double end = start + 1.0;
        if (fix + 1 < static_cast<int>(fixSeconds.size()) && fixSeconds[static_cast<std::size_t>(fix + 1)] > start)
            end = fixSeconds[static_cast<std::size_t>(fix + 1)];
        // Example: four lines between fixes at 10 s and 11 s get 10, 10.25, 10.5 and 10.75.
        const double step = (end - start) / static_cast<double>(j - i);
        for (std::size_t k = i; k < j; ++k) {
            TimedSample s = m_accel[k].sample;
            s.seconds = start + step * static_cast<double>(k - i);
            track.add(s);
        }
        i = j;
    }
    // Needed because accelerometer samples are added after all fixes, and container times may not
    // be in order.
    track.sortByTime();
}
