/*
 * Keeps every started QThread in m_threads until it is waited for and deleted: finished ones at
 * the next Start, the others in WaitAll, which the destructor calls so no worker outlives its
 * owner.
 */
#include "workerthreads.h"

WorkerThreads::~WorkerThreads()
{
    WaitAll();
}

void WorkerThreads::Start(std::function<void()> work, QThread::Priority priority)
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if ((*it)->isFinished()) {
            (*it)->wait();
            delete *it;
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
    QThread* thread = QThread::create(std::move(work));
    m_threads.append(thread);
    thread->start(priority);
}

void WorkerThreads::WaitAll()
{
    for (QThread* thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
}
