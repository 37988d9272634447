#include "shared/cards/FormInsertICCardWait.h"
#include "platform/Application.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "shared/DModCore.h"
#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {

const char *const kTitle = "Travok娱乐管理";

const char *promptText(TICCardKind kind)
{
    switch (kind) {
    case ickStaff: return "请插入员工IC卡...";
    case ickMember: return "请插入会员IC卡...";
    case ickManager:
    default: return "请插入具有相应操作权限的管理卡...";
    }
}

} // namespace

bool TfrmInsertICWait::ManagerPromptOnly = false;

TfrmInsertICWait::TfrmInsertICWait(QWidget *owner, TICCardKind kind, const CardReaderSettings &reader)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_kind(kind), m_reader(reader)
{
    build();
    Label->setText(QString::fromUtf8(promptText(ManagerPromptOnly ? ickManager : kind)));
    Timer->start();
    FormCreate();
}

TfrmInsertICWait::TfrmInsertICWait(QWidget *owner, const QString &cardNo, const CardReaderSettings &reader)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_writeMode(true), m_cardNoToWrite(cardNo), m_reader(reader)
{
    build();
    Timer->stop();
    Label->setText(QStringLiteral("插入IC卡后，按回车键(Enter)开始写卡..."));
    FormCreate();
}

QFrame *cardPromptPanel(QDialog *prompt, const QSize &size)
{
    prompt->setObjectName(QStringLiteral("TfrmInsertICWait"));
    prompt->setFixedSize(size);
    if (const QScreen *s = QGuiApplication::primaryScreen()) prompt->move(s->geometry().center() - prompt->rect().center());
    auto *layout = new QVBoxLayout(prompt);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(prompt);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(2);
    layout->addWidget(panel);
    return panel;
}

void TfrmInsertICWait::build()
{
    Panel = cardPromptPanel(this, QSize(400, 78));
    auto *inner = new QVBoxLayout(Panel);
    Label = new QLabel(QStringLiteral("请插入具有取消单权限的管理卡..."), Panel);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setFont(uiFont(12, true));
    Label1 = new QLabel(QStringLiteral("按ESC键取消操作"), Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight);
    inner->addWidget(Label);
    inner->addWidget(Label1);

    ActionCancel = new QAction(this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    ActionCancel->setShortcut(Qt::Key_Escape);
    connect(ActionCancel, &QAction::triggered, this, &TfrmInsertICWait::ActionCancelExecute);
    addAction(ActionCancel);
    ActionWriteCard = new QAction(this);
    ActionWriteCard->setObjectName(QStringLiteral("ActionWriteCard"));
    ActionWriteCard->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(ActionWriteCard, &QAction::triggered, this, &TfrmInsertICWait::ActionWriteCardExecute);
    addAction(ActionWriteCard);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfrmInsertICWait::TimerTimer);
}

void TfrmInsertICWait::FormCreate()
{
    if (m_reader.UseICCardDrv) return;
    dlg::showMessage(this,
                     QStringLiteral("IC卡读写设备初始化错误！\n\n请检查设备是否与计算机正确连接。"
                                    "或确认客户端设置中IC卡设备的选项填写无误。"),
                     QString::fromUtf8(kTitle), MsgIcon::Error);
    Timer->stop();
    Label->setText(QStringLiteral("IC卡设别连接失败，请按ESC键退出。"));
}

void TfrmInsertICWait::TimerTimer()
{
    Timer->stop();
    if (m_writeMode || !m_reader.UseICCardDrv) return;
    if (!isVisible()) {   // not shown yet
        Timer->start();
        return;
    }
    QString number;
    quint32 serial = 0;
    if (ReadCardNoByType(m_reader.CardType, quint16(m_reader.ICDrvPort), quint32(m_reader.ICDrvBaud), true, number, serial) != 0) {
        Timer->start();   // no card yet
        return;
    }
    bool accepted = false;
    try {
        accepted = cardAccepted(number, serial);
    } catch (const DbError &e) {
        // The look-up failed: say so and wait for Esc rather than repeat it.
        dlg::showMessage(this, e.message(), QString::fromUtf8(kTitle), MsgIcon::Error);
        return;
    }
    if (accepted) {
        CardNo = number;
        CardSerial = serial;
        done(mrOk);
        return;
    }
    dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), QString::fromUtf8(kTitle), MsgIcon::Error);
    if (isVisible()) Timer->start();
}

bool TfrmInsertICWait::cardAccepted(const QString &number, quint32 serial)
{
    TDModCore *dm = coreDMod();
    return dm && CardHolderMatches(dm->ADOConnection, m_kind, number, serial);
}

void TfrmInsertICWait::ActionCancelExecute() { done(mrCancel); }

void TfrmInsertICWait::ActionWriteCardExecute()
{
    if (!m_writeMode || !m_reader.UseICCardDrv) return;
    quint32 serial = 0;
    if (WriteCardNoByType(m_reader.CardType, quint16(m_reader.ICDrvPort), quint32(m_reader.ICDrvBaud), true,
                          m_cardNoToWrite, serial) == 0) {
        CardSerial = serial;
        done(mrOk);
        return;
    }
    Label->setText(QStringLiteral("写卡失败！请放好IC卡后，按回车键(Enter)重新写卡..."));
}

void TfrmInsertICWait::done(int r)
{
    Timer->stop();
    KDialog::done(r);
}

} // namespace ktv::shared
