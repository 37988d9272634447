// The server finder: a dialog that offers the database server in use and
// the names kept in etc/Pendrow.ini, section [Servers] (every key's value,
// in file order), and takes a name typed in. It does not search the
// network. SearchSQLServer writes the name chosen (UTF-8, cut to fit, ends
// with a NUL) into the caller's buffer, or leaves the buffer empty.
#include "platform/ConnectionSettings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/LibraryConnection.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

class TfrmSearchSQLServer : public ktv::KDialog {
public:
    explicit TfrmSearchSQLServer(const QStringList &names)
    {
        setObjectName(QStringLiteral("TfrmSearchSQLServer"));
        setWindowTitle(QStringLiteral("选择数据库服务器"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("数据库服务器主机名："), this));
        CBoxServer = new QComboBox(this);
        CBoxServer->setObjectName(QStringLiteral("CBoxServer"));
        CBoxServer->setEditable(true);
        CBoxServer->addItems(names);
        layout->addWidget(CBoxServer);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        BtnOK = new QPushButton(QStringLiteral("确定"), this);
        BtnOK->setObjectName(QStringLiteral("BtnOK"));
        BtnCancel = new QPushButton(QStringLiteral("取消"), this);
        BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
        buttons->addWidget(BtnOK);
        buttons->addWidget(BtnCancel);
        layout->addLayout(buttons);
        connect(BtnOK, &QPushButton::clicked, this, [this] { done(ktv::mrOk); });
        connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ktv::mrCancel); });
    }
    QComboBox *CBoxServer;
    QPushButton *BtnOK, *BtnCancel;
};

// The names offered: the server in use first, then the kept ones.
QStringList offeredNames()
{
    using namespace ktv;
    QStringList names;
    const QString etc = ownBinaryDir() + QStringLiteral("/etc/");
    const ConnectionSettings settings = ConnectionSettings::read();
    const QString inUse = settings.postgres
                              ? settings.host
                              : IniFile(etc + QStringLiteral("DBConnSrv.ini"))
                                    .readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"));
    if (!inUse.trimmed().isEmpty()) names << inUse.trimmed();
    const IniFile kept(etc + QStringLiteral("Pendrow.ini"));
    for (const QString &key : kept.sectionKeys(QStringLiteral("Servers"))) {
        const QString name = kept.readString(QStringLiteral("Servers"), key).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SearchSQLServer(char *serverName, int capacity)
{
    if (!serverName || capacity <= 0) return;
    serverName[0] = '\0';
    if (!QCoreApplication::instance()) return;
    QByteArray chosen;
    {
        TfrmSearchSQLServer form(offeredNames());
        if (ktv::dlg::showModal(&form) == ktv::mrOk) chosen = form.CBoxServer->currentText().trimmed().toUtf8();
    }
    // Cut to the buffer without splitting a character.
    int n = std::min<int>(int(chosen.size()), capacity - 1);
    while (n > 0 && n < chosen.size() && (uchar(chosen[n]) & 0xC0) == 0x80) --n;
    std::memcpy(serverName, chosen.constData(), size_t(n));
    serverName[n] = '\0';
}
