/*
 * Appends stamped entries to a text file beside the program, opening it anew for each one, so no
 * handle is kept between calls.
 */
#include "platform/Log.h"
#include "platform/IniFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace ktv {

QString logFilePath()
{
    QString name = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                                : QString();
    // Without an application object the file is ktv.log.
    if (name.isEmpty()) name = QStringLiteral("ktv");
    return programDir() + QLatin1Char('/') + name + QLatin1String(".log");
}

void writeLog(const QString &text)
{
    QFile f(logFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    // The process id tells apart the entries of several copies writing to one file.
    const QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ')
                          + QString::number(QCoreApplication::applicationPid()) + QLatin1Char(' ') + text.trimmed()
                          + QLatin1Char('\n');
    f.write(entry.toUtf8());
}

} // namespace ktv
