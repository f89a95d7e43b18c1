/*
 * Pipelines two stages: a new thread runs first(k) in order and releases one count after each,
 * while the caller acquires a count before each second(k), then waits for the thread.
 */
#include "kit_TwoStages.h"

#include <QSemaphore>
#include <QThread>
#include <memory>

namespace kit_FILE {

void InTwoStages(qsizetype count, const std::function<void(qsizetype)> &first,
                 const std::function<void(qsizetype)> &second)
{
    QSemaphore done;
    const std::unique_ptr<QThread> firstStage(QThread::create([&] {
        for (qsizetype k = 0; k < count; ++k) {
            first(k);
            done.release();
        }
    }));
    firstStage->start();
    for (qsizetype k = 0; k < count; ++k) {
        done.acquire();
        second(k);
    }
    firstStage->wait();
}

} // namespace kit_FILE
