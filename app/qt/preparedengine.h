#pragma once
// The engine of the recording that plays next in a continuous drive, opened
// and paused ahead of time so that its first frame is ready when the playing
// recording ends, with the engines of its other cameras where its row has
// several. Owned by the playback session, which takes the engines over when
// it starts that recording; at most one recording waits at a time. UI thread
// only.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDXGraph;

class PreparedEngine {
public:
    PreparedEngine();
    ~PreparedEngine();
    PreparedEngine(const PreparedEngine&) = delete;
    PreparedEngine& operator=(const PreparedEngine&) = delete;

    // Opens path and leaves it paused on its first frame, unless path is the
    // one already waiting or the one that failed to open last time (a damaged
    // file is tried once, not on every tick). Any other waiting engine goes.
    // The other cameras' files open too, without sound; one that does not
    // open is left out.
    void Prepare(const QString& path, const QStringList& otherCameras = {});
    // The waiting engine when it was opened for path; null otherwise, and an
    // engine waiting for another path is given back. The other cameras'
    // engines go to otherCameras (in the order they were asked for, a null
    // for one that did not open) when it is given.
    std::unique_ptr<CDXGraph> Take(const QString& path,
                                   std::vector<std::unique_ptr<CDXGraph>>* otherCameras = nullptr);
    // Gives the waiting engine back and forgets a failed path.
    void Discard();

    // The path asked for last (opened or failed); empty when nothing waits.
    QString Path() const { return m_path; }
    bool IsReady() const { return m_engine != nullptr; }
    const CDXGraph* Engine() const { return m_engine.get(); }

private:
    std::unique_ptr<CDXGraph> m_engine;
    std::vector<std::unique_ptr<CDXGraph>> m_otherCameras;
    QString m_path;
};
