#pragma once

#include "scene/TrelConstants.h"

#include <QUrl>

#include <functional>

// The maker's web pages (online help, release notes). Their host is a setting of the
// deployment, empty by default; only http and https addresses are ever opened.
namespace TrelWebPages {

// Settings key of the scheme and host, beside "Deployment/PrinterStorageAddress".
inline constexpr const char *HostAddressKey = Trel::SettingsKey::WebHostAddress;
inline constexpr char SoftHelpPath[] = "/support/support_trel_dental_v2";
inline constexpr char VersionNotesPath[] = "/us_en/trel_dental_version_notes/";

// The page at path on the deployment's host; invalid without a host or for any other
// scheme.
QUrl pageUrl(const QString &hostAddress, const QString &path);
// The same with the host from the settings.
QUrl pageUrl(const QString &path);

// Opens url in the desktop's browser when it is an http or https address.
bool open(const QUrl &url);

// Replaces the desktop's browser (tests); an empty function restores it.
void setOpener(std::function<bool(const QUrl &)> opener);

} // namespace TrelWebPages
