// Clipboard, shell and facts about the computer.

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include "platform/qt_bridge.h"
#include "platform/system.h"
#include "platform/ui_internal.h"

namespace plat {

using detail::Q;
using detail::U;

// Wraps Qt's clipboard, desktop, process, path, screen and volume classes in plain functions. Text
// goes through Q on the way in and U on the way out, so that callers deal in standard strings.
// Apart from the list of beeps nothing is kept between calls; the answers come from Qt at the time
// of asking. The application object must exist before the clipboard, screen and beep functions are
// used.
void SetClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(Q(text)); }

std::string GetClipboardText() { return U(QGuiApplication::clipboard()->text()); }

bool SetClipboardImage(int image) {
  QImage* img = detail::ImageObject(image);
  // Tested before the clipboard is touched, so its old contents stay when this returns false.
  if (img == nullptr || img->isNull()) return false;
  QGuiApplication::clipboard()->setImage(*img);
  return true;
}

void ClearClipboard() { QGuiApplication::clipboard()->clear(); }

bool OpenUrl(std::string_view url) {
  const QUrl target(Q(url), QUrl::StrictMode);
  // Text without a scheme, such as "index.html", is a valid relative URL to Qt, so the scheme
  // needs a test of its own.
  if (!target.isValid() || target.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(target);
}

bool OpenDocument(std::string_view path) {
  // openUrl only reports that the request was handed on, so a missing path has to be caught here.
  if (path.empty() || !QFileInfo::exists(Q(path))) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

bool RunProgram(std::string_view program, const std::vector<std::string>& arguments, std::string_view workingFolder) {
  QStringList args;
  for (const std::string& a : arguments) args << Q(a);
  // Arguments go as a list, so "my file.txt" stays one argument without quotes. The program runs
  // on after this one ends.
  return QProcess::startDetached(Q(program), args, Q(workingFolder));
}

std::vector<std::pair<int, int>>& detail::BeepRecord() {
  static std::vector<std::pair<int, int>> beeps;
  return beeps;
}

void Beep(int frequencyHz, int durationMs) {
  // The two values serve only this record, which the test driver reads; the beep takes neither.
  detail::BeepRecord().emplace_back(frequencyHz, durationMs);
  QApplication::beep();
}

std::string ProgramFilePath() { return U(QCoreApplication::applicationFilePath()); }

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> out;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) out.push_back(U(args[i]));
  return out;
}

std::string UserFolder(UserFolderKind kind) {
  QString folder;
  switch (kind) {
    case UserFolderKind::kDocuments: folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    // The generic location has no program name in it, so a caller has to add its own subfolder.
    case UserFolderKind::kAppData: folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); break;
    case UserFolderKind::kHome: folder = QDir::homePath(); break;
    case UserFolderKind::kTemp: folder = QDir::tempPath(); break;
    case UserFolderKind::kDesktop: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
  }
  // Cleans up doubled slashes and "." parts. The loop below stops at one character, so that the
  // root "/" keeps its slash.
  folder = QDir::cleanPath(folder);
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return U(folder);
}

int ProcessorCount() { return std::max(1, QThread::idealThreadCount()); }

int LogicalDpi() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

std::vector<ScreenInfo> Screens() {
  std::vector<ScreenInfo> out;
  for (QScreen* screen : QGuiApplication::screens()) {
    ScreenInfo info;
    info.name = U(screen->name());
    const QRect g = screen->geometry();
    // The position is on the desktop that spans the screens, so a screen left of the primary one
    // can have a negative x.
    info.x = g.x(), info.y = g.y(), info.width = g.width(), info.height = g.height();
    info.refreshRate = qRound(screen->refreshRate());
    info.depth = screen->depth();
    out.push_back(info);
  }
  return out;
}

std::string OsVersionName() { return U(QSysInfo::prettyProductName()); }

std::vector<DriveInfo> RemovableDrives() {
  std::vector<DriveInfo> out;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // A volume that is not valid reports its size as -1, which the unsigned cast would turn into a
    // huge number.
    if (!volume.isValid() || !volume.isReady()) continue;
    // Goes by the mount point alone: a stick mounted under /mnt is left out. The closing slashes
    // keep out "/media" itself.
    if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/run/media/"))) continue;
    DriveInfo drive;
    drive.path = U(root);
    drive.label = U(volume.displayName());
    drive.totalBytes = static_cast<std::uint64_t>(volume.bytesTotal());
    // bytesAvailable counts what the current user may fill, which can be less than all the free
    // space.
    drive.freeBytes = static_cast<std::uint64_t>(volume.bytesAvailable());
    out.push_back(drive);
  }
  return out;
}

}  // namespace plat
