#include "shared/FormMoveRoom.h"
#include "database/procs/MoveProcs.h"
#include "shared/DModCore.h"
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const QString kSeparator = QStringLiteral(" | ");

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Leaving the edit (focus out, Enter) is reported once.
class ExitWatcher : public QObject {
public:
    ExitWatcher(QLineEdit *edit, std::function<void()> fn) : QObject(edit), m_fn(std::move(fn))
    {
        edit->installEventFilter(this);
        QObject::connect(edit, &QLineEdit::returnPressed, this, [this] { m_fn(); });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) m_fn();
        return false;
    }
private:
    std::function<void()> m_fn;
};
} // namespace

TSimpleComboBox::TSimpleComboBox(QWidget *parent) : QWidget(parent)
{
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(Edit);
    l->addWidget(List, 1);
    connect(List, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { Edit->setText(i->text()); });
    new ExitWatcher(Edit, [this] { emit exited(); });
    setFocusProxy(Edit);
}

void TSimpleComboBox::clear()
{
    List->clear();
    Edit->clear();
}

QStringList TSimpleComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < List->count(); ++i) out << List->item(i)->text();
    return out;
}

TfrmMoveRoom::TfrmMoveRoom(QWidget *owner, const QString &roomName, const QString &roomCode, TDModCore *dm)
    : KDialog(owner), SourceCode(roomCode), SourceName(roomName), m_dm(dm ? dm : coreDMod())
{
    setObjectName(QStringLiteral("TfrmMoveRoom"));
    setWindowTitle(S("转台/并台"));
    setFixedSize(460, 400);

    Label1 = new QLabel(S("转台方式(&T)："), this);
    CBoxType = new QComboBox(this);
    CBoxType->setObjectName(QStringLiteral("CBoxType"));
    CBoxType->addItems({S("转台——由源房台转入目标房台"), S("并台——由源房台与目标房台合并"), S("互换——源房台与目标房台相互置换")});
    Label1->setBuddy(CBoxType);
    Label2 = new QLabel(S("源房台(&S)："), this);
    CBoxSource = new QComboBox(this);
    CBoxSource->setObjectName(QStringLiteral("CBoxSource"));
    CBoxSource->setEditable(true);
    CBoxSource->setEnabled(false);
    Label2->setBuddy(CBoxSource);
    BtnSelectRoom = new QToolButton(this);
    BtnSelectRoom->setObjectName(QStringLiteral("BtnSelectRoom"));
    BtnSelectRoom->setText(S("..."));
    BtnSelectRoom->setEnabled(false);
    Label3 = new QLabel(S("目标房台(&D)："), this);
    CBoxDest = new TSimpleComboBox(this);
    CBoxDest->setObjectName(QStringLiteral("CBoxDest"));
    Label3->setBuddy(CBoxDest);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(S("..."));
    GroupBox1 = new QGroupBox(S("转台方式描述"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabelTransferDesp = new QLabel(GroupBox1);
    LabelTransferDesp->setObjectName(QStringLiteral("LabelTransferDesp"));
    LabelTransferDesp->setWordWrap(true);
    LabelTransferDesp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *gl = new QVBoxLayout(GroupBox1);
    gl->addWidget(LabelTransferDesp);
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BitBtn2 = new QPushButton(S("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CBoxType, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(CBoxSource, 1, 1);
    grid->addWidget(BtnSelectRoom, 1, 2);
    grid->addWidget(Label3, 2, 0, Qt::AlignTop);
    grid->addWidget(CBoxDest, 2, 1);
    grid->addWidget(SpeedButton1, 2, 2, Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BitBtn2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(grid, 1);
    l->addWidget(GroupBox1);
    l->addLayout(buttons);

    connect(CBoxType, &QComboBox::currentIndexChanged, this, &TfrmMoveRoom::CBoxTypeChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMoveRoom::SpeedButton1Click);
    connect(CBoxDest, &TSimpleComboBox::exited, this, &TfrmMoveRoom::CBoxDestExit);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmMoveRoom::BtnOKClick);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
}

// The box loses the focus while the dialog is destroyed: it no longer
// reaches the dialog then.
TfrmMoveRoom::~TfrmMoveRoom() { CBoxDest->disconnect(this); }

void TfrmMoveRoom::FormCreate()
{
    CBoxSource->setEditText(SourceCode + kSeparator + SourceName);
    TRoomInfo info;
    if (m_dm && m_dm->GetRoomInfo(SourceCode, info) == 1) SourceInstantPay = info.IsInstantPay;
    Way = 0;
    CBoxType->blockSignals(true);
    CBoxType->setCurrentIndex(0);
    CBoxType->blockSignals(false);
    CBoxTypeChange();
    CBoxDest->setFocus();
}

TRoomFilter TfrmMoveRoom::destinationFilter() const
{
    return {procs::moveDestinationStates(procs::MoveWay(Way)), SourceInstantPay, SourceCode};
}

QColor TfrmMoveRoom::listColor(int way) { return way == 0 ? QColor(23, 133, 12) : QColor(223, 5, 0); }

void TfrmMoveRoom::fillDestinations()
{
    if (!m_dm) return;
    QVariantMap params;
    const QString sql = QStringLiteral("SELECT 房台代码, 房台名称 FROM T_房台库 WHERE 启用状态 = 1")
                        + roomFilterConditions(destinationFilter(), &params) + QStringLiteral(" ORDER BY 房台代码");
    m_dm->RunQuery(m_dm->ADOQuery, sql, params, true);
    Dataset *q = m_dm->ADOQuery;
    for (q->first(); !q->eof(); q->next())
        CBoxDest->List->addItem(q->field(QStringLiteral("房台代码")).asTrimmed() + kSeparator
                                + q->field(QStringLiteral("房台名称")).asTrimmed());
    QPalette p = CBoxDest->List->palette();
    p.setColor(QPalette::Text, listColor(Way));
    CBoxDest->List->setPalette(p);
}

void TfrmMoveRoom::CBoxTypeChange()
{
    CBoxDest->clear();
    Way = qBound(0, CBoxType->currentIndex(), 2);
    fillDestinations();
    static const char *const descriptions[] = {
        "更换房台：将【源房台】及其所有落单记录转到一个空闲状态的【目标房台】，【源房台】的状态将为【申请转台】，待转台完成后，"
        "可手动设置为【空闲】。转台后，将按照目标房台的【房台费】、【服务费】等收取费用。",
        "并帐转台：由【目标房台】支付自己和【源房台】的所有费用。【源房台】的状态将为【申请转台】，待转台完成后，可手动设置为【空闲】。"
        "此操作等价于【并帐】。",
        "互换房台：将【源房台】和【目标房台】互换，【源房台】和【目标房台】状态不变。"};
    LabelTransferDesp->setText(S(descriptions[Way]));
}

void TfrmMoveRoom::SpeedButton1Click()
{
    TfrmSelectRoom picker(this, destinationFilter(), m_dm);
    if (dlg::showModal(&picker) == mrOk && !picker.RoomCode.trimmed().isEmpty())
        CBoxDest->setText(picker.RoomCode + kSeparator + picker.RoomName);
}

void TfrmMoveRoom::CBoxDestExit()
{
    const QString typed = CBoxDest->text().trimmed();
    if (typed.isEmpty()) return;
    const QStringList entries = CBoxDest->items();
    // An exact code first, then an exact name, then the first entry that
    // holds the text.
    for (auto match : {std::function<bool(const QString &)>([&](const QString &e) { return e.section(kSeparator, 0, 0) == typed; }),
                       std::function<bool(const QString &)>([&](const QString &e) { return e.section(kSeparator, 1) == typed; }),
                       std::function<bool(const QString &)>([&](const QString &e) { return e.contains(typed); })}) {
        for (const QString &e : entries) {
            if (match(e)) {
                CBoxDest->setText(e);
                return;
            }
        }
    }
}

QString TfrmMoveRoom::confirmationText() const
{
    return S("是否执行由房台【") + CBoxSource->currentText() + S("】转台到【") + CBoxDest->text() + S("】的操作？")
           + (Way == 0 ? S("\n\n 注意：此操作不能撤销！") : S(" 注意：此操作不能撤销！"));
}

QString TfrmMoveRoom::destinationCode() const { return CBoxDest->text().left(6).trimmed(); }

void TfrmMoveRoom::BtnOKClick()
{
    const QString title = m_dm ? m_dm->MessageTitle : S("Travok娱乐管理");
    const QString dest = destinationCode();
    const QString notThere = Way == 0 ? S("目标房台已经处于非【空闲】状态，或者此房台不存在。请核对。")
                                      : S("目标房台已经处于非【使用】状态，或者此房台不存在。请核对。");
    // Nothing chosen: no question about a move to "【 】".
    if (dest.isEmpty()) {
        dlg::showMessage(this, notThere, title, MsgIcon::Error);
        CBoxDest->setFocus();
        return;
    }
    if (!dlg::askYesNo(this, confirmationText(), title, MsgIcon::Warning)) return;
    // The destination against the whole rule of the way: enabled, of the
    // source's kind, not the source, in the way's states.
    QVariantMap params{{QStringLiteral("d"), dest}};
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :d AND 启用状态 = 1")
                        + roomFilterConditions(destinationFilter(), &params);
    if (scalar(m_dm->ADOConnection, sql, params).toInt() != 1) {
        dlg::showMessage(this, notThere, title, MsgIcon::Error);
        return;
    }
    const Outcome o = procs::runMoveWay(m_dm->ADOConnection, procs::MoveWay(Way), SourceCode, dest, m_dm->UserName,
                                        m_dm->UserID);
    if (o.code == procs::kMoveDestRefused) {
        dlg::showMessage(this, notThere, title, MsgIcon::Error);
        return;
    }
    if (o.code == procs::kMoveSourceChanged) {
        dlg::showMessage(this, S("房台状态已被其他站点更改，请刷新后再试。"), title, MsgIcon::Warning);
        return;
    }
    if (!o.done()) {
        dlg::showMessage(this, o.reason, title, MsgIcon::Error);
        return;
    }
    DestCode = dest;
    done(mrOk);
}

int showMoveRoomScreen(const QString &roomName, const QString &roomCode)
{
    TfrmMoveRoom dialog(nullptr, roomName, roomCode);
    return dlg::showModal(&dialog);
}

} // namespace ktv::shared
