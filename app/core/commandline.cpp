/*
 * Turns the program's argument vector into either an immediate exit (help, version, or a parse
 * error with exit code 2) or a list of positional paths, and sorts such paths into what the player
 * opens. ParseCommandLine registers the toolkit's own options beside its own, so they neither fail
 * as unknown nor end up among the paths. ClassifyPaths resolves each path against the working
 * directory and keeps the recordings, the last folder and the unusable ones. UnusablePathsMessage
 * turns the unusable ones into one capped message. The three functions share no state.
 */
#include "commandline.h"

#include "filenamecodec.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {
// The toolkit's own options that take a value; QApplication removes them
// from the arguments later.
constexpr const char* kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "style", "stylesheet",
    "qwindowgeometry", "qwindowtitle", "qwindowicon", "session", "geometry", "title",
};
// Switches of the toolkit that take no value; registered so they are neither reported as unknown
// nor taken as paths.
constexpr const char* kToolkitSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString HelpText()
{
    return QStringLiteral(
        "Usage: kestrelview [OPTION] [PATH...]\n"
        "Plays dash-camera recordings with their telemetry.\n"
        "\n"
        "  PATH         a folder: lists its recordings;\n"
        "               one recording: lists its folder and plays it;\n"
        "               several recordings: lists just those.\n"
        "  -h, --help   show this help and exit\n"
        "  --version    show the version and exit\n");
}
}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    // "-platform" is one option of the toolkit, not the letters p, l, a, …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(versionOption);
    // Giving each a value name makes the parser consume the following argument, so the NAME of
    // "-style NAME" does not land among the paths.
    for (const char* name : kToolkitValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : kToolkitSwitches)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    CommandLine result;
    // parse treats the first element as the program name and skips it, so an empty vector is given
    // a name to skip.
    const QStringList withProgram = arguments.isEmpty() ? QStringList{QStringLiteral("kestrelview")} : arguments;
    // Fails on an unknown option or a value option without its value; the caller then exits with
    // code 2 and the one error line.
    if (!parser.parse(withProgram)) {
        result.exitAtOnce = true;
        result.exitCode = 2;
        // The parser's text ("Unknown option 'x'.") is one line already.
        result.error = QStringLiteral("kestrelview: %1 Try 'kestrelview --help'.")
                           .arg(parser.errorText().simplified());
        return result;
    }
    // Help is checked before version, so "-h --version" prints the help.
    if (parser.isSet(help)) {
        result.exitAtOnce = true;
        result.output = HelpText();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.exitAtOnce = true;
        result.output = QStringLiteral("kestrelview %1\n").arg(version);
        return result;
    }
    result.paths = parser.positionalArguments();
    return result;
}

PathOpening ClassifyPaths(const QStringList& paths, const QString& workingDirectory,
                          const std::function<bool(const QString& fileName)>& isRecording)
{
    PathOpening opening;
    QString lastFolder;
    QStringList recordings;
    const QDir base(workingDirectory);
    // Each path is made absolute against the working directory and cleaned, e.g. "../clips/a.mp4"
    // in /home/u becomes /home/clips/a.mp4; empty strings are skipped without being reported.
    for (const QString& given : paths) {
        if (given.isEmpty())
            continue;
        const QString path = QDir::cleanPath(base.absoluteFilePath(given));
        const QFileInfo info(path);
        // Asked by the name's bytes: QFileInfo would look up a name that is no UTF-8 changed.
        if (IsFolderAt(path)) {
            // Every folder replaces the one before, so only the last folder given counts.
            lastFolder = path.endsWith(u'/') ? path : path + u'/';
        } else if (IsRegularFileAt(path) && isRecording(info.fileName())) {
            // A recording given twice is kept once, so it still counts as the single recording
            // that selects Kind::Recording.
            if (!recordings.contains(path))
                recordings.append(path);
        } else {
            // Kept as given, not resolved. Something that exists but is neither a folder nor a
            // recording is reported as present.
            opening.unusable.append({given, ExistsAt(path)});
        }
    }
    // Any recording outranks every folder: folders matter only when no recording was found.
    if (recordings.size() == 1) {
        opening.kind = PathOpening::Kind::Recording;
        opening.files = recordings;
        const QString folder = QFileInfo(recordings.first()).absolutePath();
        opening.folder = folder.endsWith(u'/') ? folder : folder + u'/';
    } else if (recordings.size() > 1) {
        opening.kind = PathOpening::Kind::Recordings;
        opening.files = recordings;
    } else if (!lastFolder.isEmpty()) {
        opening.kind = PathOpening::Kind::Folder;
        opening.folder = lastFolder;
    }
    return opening;
}

QString UnusablePathsMessage(const QList<PathOpening::Unusable>& unusable)
{
    // A path as long as a screen is wide keeps its start and its name.
    constexpr qsizetype kShownPathChars = 120;
    // A path over 120 characters keeps its first 59 and its last 60 characters around an ellipsis,
    // 120 in all; e.g. a 200-character path loses its middle 80.
    const auto shown = [](const QString& path) {
        return path.size() <= kShownPathChars ? path
                                              : path.left(kShownPathChars / 2 - 1) + QChar(0x2026)
                                                    + path.right(kShownPathChars / 2);
    };
    QStringList lines;
    for (const PathOpening::Unusable& u : unusable.mid(0, kNamedUnusablePaths)) {
        lines.append(u.exists ? QStringLiteral("Not a recording: %1").arg(shown(u.path))
                              : QStringLiteral("Not found: %1").arg(shown(u.path)));
    }
    // Zero or negative when five or fewer are unusable, so no count line is added; e.g. seven give
    // five lines and "and 2 more paths".
    const qsizetype more = unusable.size() - kNamedUnusablePaths;
    if (more == 1)
        lines.append(QStringLiteral("and 1 more path that cannot be opened"));
    else if (more > 1)
        lines.append(QStringLiteral("and %1 more paths that cannot be opened").arg(more));
    // No unusable paths give an empty string.
    return lines.join(u'\n');
}
