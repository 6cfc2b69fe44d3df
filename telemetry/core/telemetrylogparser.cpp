/*
 * Parses a camera's text log into the six fixed-size parallel arrays of a TelemetryTrack, one
 * record per pass of a fixed layout. parse drives readRecord over a TelemetryLogScanner built on
 * either a memory buffer or a FILE, writing sample `count` on each pass until the input ends or
 * kTelemetryCapacity passes are done. One NumberReader lives across all passes, so holdsTelemetry
 * reports whether any number in the whole log converted. The open and read helpers accept only
 * regular files and hand the stream to the same parser. A field that fails to convert leaves its
 * slot untouched, which is why callers clear the track first.
 */
#include "telemetrylogparser.h"

#include "telemetryinputs.h"
#include "telemetrylogscanner.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kAfterDateCharacters = 22;
constexpr int kLatitudeLetterCharacters = 6;
constexpr int kLongitudeLetterCharacters = 2;

// Counts every number that converts, stored or not.
class NumberReader {
public:
    explicit NumberReader(TelemetryLogScanner& in) : m_in(in) {}

    bool read(double& value)
    {
        if (!m_in.readNumber(value))
            return false;
        m_converted = true;
        return true;
    }
    bool converted() const { return m_converted; }

private:
    TelemetryLogScanner& m_in;
    bool m_converted = false;
};

// Assigns only on success, so a failed conversion keeps whatever the slot held before (0 after
// ClearTelemetryTrack).
bool readNumberInto(NumberReader& numbers, double& slot)
{
    double value;
    if (!numbers.read(value))
        return false;
    slot = value;
    return true;
}

// Counted field whose last character is a hemisphere letter; 0 when the input
// ended before the letter.
int readHemisphere(TelemetryLogScanner& in, int count, bool& whole)
{
    int last = 0;
    // A short take means the input ended inside the field; whole is cleared through the reference
    // because the caller's &= chain cannot see this return value.
    if (in.takeCharacters(count, &last) != count) {
        whole = false;
        return 0;
    }
    return last;
}

bool readCoordinate(NumberReader& numbers, char negativeLetter, int letter, double& slot)
{
    double degrees;
    double minutes;
    // Both reads are attempted before the check, so the minutes are consumed even when the degrees
    // fail and the scanner stays in step with the layout.
    const bool gotDegrees = numbers.read(degrees);
    const bool gotMinutes = numbers.read(minutes);
    if (!gotDegrees || !gotMinutes)
        return false;
    // Degrees 37 and minutes 30 give 37.5; with the letter 'S' the slot gets -37.5.
    const double value = degrees + minutes / 60.0;
    // Only the capital letter negates; the camera writes nothing else for it.
    slot = letter == negativeLetter ? -value : value;
    return true;
}

// One pass of the layout into sample i. Every field is attempted whatever
// happened to the ones before it. Returns whether the record was whole.
bool readRecord(TelemetryLogScanner& in, NumberReader& numbers, TelemetryTrack& track, int i)
{
    bool whole = in.skipToken();
    whole &= in.skipToken();
    whole &= in.takeCharacters(kAfterDateCharacters) == kAfterDateCharacters;
    whole &= readNumberInto(numbers, track.accelX[i]);
    whole &= in.takeCharacters(1) == 1;
    whole &= readNumberInto(numbers, track.accelY[i]);
    whole &= in.takeCharacters(1) == 1;
    whole &= readNumberInto(numbers, track.accelZ[i]);
    whole &= in.skipToken();
    // On a short take the letter is 0, which readCoordinate treats as a positive hemisphere.
    const int latitudeLetter = readHemisphere(in, kLatitudeLetterCharacters, whole);
    whole &= readCoordinate(numbers, 'S', latitudeLetter, track.latitude[i]);
    const int longitudeLetter = readHemisphere(in, kLongitudeLetterCharacters, whole);
    whole &= readCoordinate(numbers, 'W', longitudeLetter, track.longitude[i]);
    whole &= readNumberInto(numbers, track.speed[i]);
    whole &= in.skipToken();
    return whole;
}

int parse(TelemetryLogScanner& in, TelemetryTrack& track, TelemetryParseReport* report,
          std::vector<std::size_t>* passStarts = nullptr)
{
    if (report)
        *report = TelemetryParseReport{};
    if (passStarts)
        passStarts->clear();
    NumberReader numbers(in);
    int count = 0;
    // At least one pass runs even on empty input, so an empty log ends with sampleCount 1 and
    // holdsTelemetry false.
    do {
        // Records the offset of each pass and, after the loop, the end offset, so the vector holds
        // count + 1 entries.
        if (passStarts)
            passStarts->push_back(in.consumed());
        const bool whole = readRecord(in, numbers, track, count);
        if (report && whole) {
            report->whole.set(static_cast<std::size_t>(count));
            ++report->wholeRecords;
        }
        ++count;
    } while (!in.endOfFile() && count < kTelemetryCapacity);
    if (passStarts)
        passStarts->push_back(in.consumed());
    track.sampleCount = count;
    track.holdsTelemetry = numbers.converted();
    if (report)
        report->stoppedAtCapacity = !in.endOfFile();
    return count;
}

}  // namespace

void ClearTelemetryTrack(TelemetryTrack& track)
{
    for (double* values : {track.accelX, track.accelY, track.accelZ, track.latitude, track.longitude, track.speed})
        std::fill_n(values, kTelemetryCapacity, 0.0);
    track.sampleCount = 0;
    track.holdsTelemetry = false;
}

int ParseTelemetryLog(const char* data, std::size_t size, TelemetryTrack& track, TelemetryParseReport* report,
                      std::vector<std::size_t>* passStarts)
{
    TelemetryLogScanner in(data, size);
    return parse(in, track, report, passStarts);
}

int ParseTelemetryLog(std::FILE* file, TelemetryTrack& track, TelemetryParseReport* report)
{
    TelemetryLogScanner in(file);
    return parse(in, track, report);
}

int OpenTelemetryLogFile(const char* path)
{
    TelemetryInputs::Note(path);
    // Non-blocking, so that a FIFO in the log's place cannot hang the caller;
    // only a regular file is a log.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Directories get EISDIR and anything else rejected gets EINVAL, chosen before close so
        // the caller sees a reason for the refusal.
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        // Set after close, because close may itself change errno.
        errno = reason;
        return -1;
    }
    return fd;
}

bool ReadTelemetryLogFile(const char* path, TelemetryTrack& track, TelemetryParseReport* report)
{
    const int fd = OpenTelemetryLogFile(path);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "r");
    // The stream never took ownership, so the descriptor is closed here while errno from fdopen is
    // kept.
    if (!file) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return false;
    }
    ParseTelemetryLog(file, track, report);
    // Closing the stream also closes the descriptor that fdopen wrapped.
    std::fclose(file);
    // True means the file opened and was read, not that any record was whole; that is left to the
    // report.
    return true;
}
