#pragma once
// The channels of one capture together: a camera with a front, a rear and an
// interior lens writes a file for each, and the list shows one row for the
// three. Pairing goes by the names (channelname.h): names of one family and
// kind pair when they name the same start, or starts within
// kChannelPairingSeconds of each other (a rear is often named a second after
// the front). The camera's own ASF files never pair. Plain functions, no
// file is read.
#include "channelname.h"

#include <QString>
#include <QStringList>

#include <vector>

inline constexpr qint64 kChannelPairingSeconds = 2;

struct CaptureChannel {
    // Relative to the listed folder: a bare name, or "../Back/NAME.mp4" for
    // a camera that keeps each channel in a folder of its own.
    QString file;
    ChannelRole role = ChannelRole::Front;
};

// One row of the list. channels[0] is the row's file: the front where there
// is one, else the channel first in ChannelRole's order; the rest follow in
// that order.
struct RecordCapture {
    std::vector<CaptureChannel> channels;
    // "F R I" for the list's Type column, or the first camera's mark and the
    // count of the others where all would not fit ("F+3"); empty for a
    // single file.
    QString TypeText() const;
};

// The rows for `names` (bare names of the listed folder, in list order) with
// the channels of `partners` (files of the folders beside it that hold the
// other channels, relative to the listed folder) attached. Rows keep the
// order of their files in `names`; a file that pairs with nothing is a row of
// its own; a partner file that pairs with no row is left out.
std::vector<RecordCapture> PairChannels(const QStringList& names, const QStringList& partners = {});

// The names (lower case) of the folders beside `folder` that may hold the
// other channels of its files: where a camera keeps the front in "Front" (or
// "F"), the rear and interior lie in "Back", "Rear", "Interior", "Inside" or
// "Cabin" (or "R", "B", "I") beside it. Empty for any other folder. Only the
// name is looked at; the caller finds which of them exist.
QStringList PartnerFolderNames(const QString& folder);
// The other way round: the names (lower case) of the folder beside `folder`
// that may hold the fronts of its files, where `folder` is one of those
// PartnerFolderNames gives ("Back" -> "front", "R" -> "f"). Empty for any
// other folder.
QStringList FrontFolderNames(const QString& folder);
