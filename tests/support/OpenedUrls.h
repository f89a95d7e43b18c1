#pragma once

#include "kit_Shell.h"

#include <QList>
#include <QUrl>

// Catches what the program asks the desktop to open, for as long as it lives; `refusal`, when
// set, is what the desktop answers instead of opening.
class OpenedUrls {
public:
    OpenedUrls()
    {
        m_before = kit_Shell::setOpener([this](const QUrl &url, QString *why) {
            urls << url;
            *why = refusal;
            return refusal.isEmpty();
        });
    }
    ~OpenedUrls() { kit_Shell::setOpener(m_before); }
    OpenedUrls(const OpenedUrls &) = delete;
    OpenedUrls &operator=(const OpenedUrls &) = delete;
    QList<QUrl> urls;
    QString refusal;

private:
    kit_Shell::Opener m_before;
};
