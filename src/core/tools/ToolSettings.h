#pragma once
// The settings of the maintainers' tools: folders of the developer's machine (the development
// data sub-folder, the master copies of the shared images, the distribution copy of the data) and
// the program that hands a letter to the desktop's mail client. Read from the program's settings
// file; a value set in this run (a test, a command-line option) takes precedence.
#include <QString>

namespace core::tools {

inline const QString kDevelopmentFolderKey = QStringLiteral("Tools/DevelopmentFolder");
inline const QString kPublicMasterKey = QStringLiteral("Tools/PublicMasterFolder");
inline const QString kDistributionKey = QStringLiteral("Tools/DistributionFolder");
inline const QString kMailProgramKey = QStringLiteral("Mail/Program");
inline const QString kMailWaitKey = QStringLiteral("Mail/WaitSeconds");

// The name of the development data sub-folder of the current folder.
inline const QString kDefaultDevelopmentFolder = QStringLiteral("Develop");
// The distribution copy of the data, relative to the current folder.
inline const QString kDefaultDistributionFolder = QStringLiteral("Дистрибутив");
inline const QString kDefaultMailProgram = QStringLiteral("xdg-email");

// A setting: this run's value when one was set, else the settings file's, else `fallback`.
QString setting(const QString& key, const QString& fallback = QString());
// Sets a value for this run only (nothing is written to the settings file).
void setSetting(const QString& key, const QString& value);
// Forgets the values set for this run.
void clearSettings();

} // namespace core::tools
