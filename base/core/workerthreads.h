#pragma once
// The worker threads of one owner: each runs one piece of work; those that have
// ended are deleted at the owner's next Start, the rest waited for and deleted
// with it. Never by deleteLater: an owner destroyed before the event loop runs
// again would leak them.
#include <QList>
#include <QThread>

#include <functional>

class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    // Deletes the workers that have ended, then runs work on a new one.
    void Start(std::function<void()> work, QThread::Priority priority);
    // Waits for every worker and deletes it. The owner tells them to stop first.
    void WaitAll();

private:
    QList<QThread*> m_threads;
};
