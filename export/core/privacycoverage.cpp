/*
 * Keeps, under one mutex, sets of frames written and of face and plate tracks blurred, so Counts
 * reports distinct frames and tracks.
 */
#include "privacycoverage.h"

#include <cmath>

void PrivacyCoverage::Add(int part, int camera, double seconds, const std::vector<PrivacyBox>& boxes)
{
    // Whole microseconds give an exact key; a frame already present returns before its boxes count
    // again.
    const long long at = std::llround(seconds * 1e6);
    const std::lock_guard lock(m_mutex);
    const auto frame = std::make_tuple(part, camera, at);
    if (!m_frames.insert(frame).second)
        return;
    if (!boxes.empty())
        m_framesWithBoxes.insert(frame);
    for (const PrivacyBox& box : boxes) {
        (box.kind == PrivacyKind::Face ? m_faces : m_plates).insert({part, camera, box.track});
        if (box.unsure)
            ++m_unsureBoxes;
    }
}

PrivacyCounts PrivacyCoverage::Counts() const
{
    const std::lock_guard lock(m_mutex);
    PrivacyCounts counts;
    counts.faces = int(m_faces.size());
    counts.plates = int(m_plates.size());
    counts.frames = int(m_frames.size());
    counts.framesWithBoxes = int(m_framesWithBoxes.size());
    counts.unsureBoxes = m_unsureBoxes;
    return counts;
}
