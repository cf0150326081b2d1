#pragma once
// The program directory: home of KW.ini, data/, backup/, bq/ and KWPrint.dll.
#include <QString>
#include <QStringList>

namespace kw {
// Chosen once at start-up: "--home DIR" on the command line, else $KW_HOME, else the
// executable's folder when writable, else the user's data folder.
QString resolveProgramDir(const QStringList& arguments);
void setProgramDir(const QString& dir);
QString programDir();
QString programPath(const QString& relative);   // programDir() + "/" + relative
// This workstation's identity for table locks: host name and program directory.
QString workstationId();
} // namespace kw
