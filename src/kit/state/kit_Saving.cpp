/*
 * Commits prepared files in two ways. Batch writes each file when added, then on commit overlaps
 * all the waits for the disk on separate threads before renaming the files in order. Background
 * renames one file on a std::async thread and keeps the result in a shared future. A test hook,
 * copied when a Background is built, runs just before its commit.
 */
#include "kit_Saving.h"

#include <thread>

namespace kit_Saving {

namespace {

std::function<void(const QString &)> &beforeBackgroundCommit()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

Batch::~Batch() = default;

void Batch::add(const QString &path, const QByteArray &data, const Raise &raise)
{
    auto file = std::make_unique<kit::PreparedFile>(path, data);
    if (!file->written().ok) {
        const kit::SaveResult failed = file->written();
        // Files added before the failure are committed first, so they have their new content
        // before the error is raised.
        commit();
        raise(failed);
        return;
    }
    m_files.push_back({std::move(file), raise});
}

void Batch::commit()
{
    std::vector<Entry> files;
    // Swapping out the list leaves the batch empty even when a Raise throws, so nothing is
    // committed twice.
    files.swap(m_files);
    if (files.empty())
        return;
    // Each wait for the disk on a thread of its own, the first one here; a new or empty file
    // needs none (kit::PreparedFile::needsSync).
    std::vector<kit::SaveResult> synced(files.size(), kit::SaveResult{true, {}, 0});
    std::vector<size_t> waiting;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].file->needsSync())
            waiting.push_back(i);
    }
    std::vector<std::thread> waits;
    for (size_t k = 1; k < waiting.size(); ++k)
        waits.emplace_back(
            [&synced, &files, i = waiting[k]] { synced[i] = files[i].file->sync(); });
    if (!waiting.empty())
        synced[waiting[0]] = files[waiting[0]].file->sync();
    // Every thread is joined before any rename, so no file takes its name until all waits are
    // done.
    for (std::thread &wait : waits)
        wait.join();
    for (size_t i = 0; i < files.size(); ++i) {
        const kit::SaveResult result = synced[i].ok ? files[i].file->commit() : synced[i];
        if (!result.ok) {
            // Raise is expected to throw; the files after this one are dropped with their
            // PreparedFile and keep their old content.
            files[i].raise(result);
            return;
        }
    }
}

Background::Background(const QString &path, const QByteArray &data) : m_path(path)
{
    auto file = std::make_shared<kit::PreparedFile>(path, data);
    m_written = file->written();
    if (!m_written.ok) {
        std::promise<kit::SaveResult> failed;
        failed.set_value(m_written);
        m_committed = failed.get_future().share();
        return;
    }
    const std::function<void(const QString &)> hook = beforeBackgroundCommit();
    // The PreparedFile is shared with the task so it outlives the constructor; the destructor's
    // wait keeps the task from outliving the Background.
    m_committed = std::async(std::launch::async, [file, hook] {
                      if (hook)
                          hook(file->path());
                      return file->commit();
                  }).share();
}

Background::~Background()
{
    m_committed.wait();
}

const kit::SaveResult &Background::committed() const
{
    return m_committed.get();
}

void setBeforeBackgroundCommit(std::function<void(const QString &path)> hook)
{
    beforeBackgroundCommit() = std::move(hook);
}

} // namespace kit_Saving
