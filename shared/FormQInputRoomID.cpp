/*
 * Finds a room from a few typed characters. Enter or 确定 leads to BtnOKClick(), which passes the
 * text to findRoomByText(); that runs one ranked LIKE query and returns its first row. A hit is
 * copied into the dialog's public fields before it closes with mrOk, while a miss empties the box
 * and keeps the dialog open for another try. Escape and 取消 both end with mrCancel.
 */
#include "shared/FormQInputRoomID.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
// The text as a LIKE pattern with '!' as the escape character.
QString containsPattern(const QString &text)
{
    QString p = text;
    // '!' is doubled before the other two replacements add escapes of their own; done last, it
    // would double those as well and turn % and _ back into wildcards. Typing "a_1" gives
    // "%a!_1%".
    p.replace(QLatin1Char('!'), QLatin1String("!!")).replace(QLatin1Char('%'), QLatin1String("!%")).replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + p + QLatin1Char('%');
}
// LOWER() of both engines folds at least ASCII; fold the typed text the same way.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return out;
}
} // namespace

std::optional<QuickRoomMatch> findRoomByText(const QSqlDatabase &db, const QString &typed)
{
    Dataset q(db);
    // With "a1" typed, a room coded A1 ranks 0, one named A1 ranks 1 and one coded A10 ranks 2, so
    // the first row is the best match.
    q.setSql(QStringLiteral(
        "SELECT 帐单号, 房台名称, 房台代码, 启用即付款结算 FROM T_房台库 "
        "WHERE 启用状态 = 1 AND (LOWER(房台代码) LIKE :p1 ESCAPE '!' OR LOWER(房台名称) LIKE :p2 ESCAPE '!') "
        "ORDER BY CASE WHEN LOWER(房台代码) = :t1 THEN 0 WHEN LOWER(房台名称) = :t2 THEN 1 ELSE 2 END, 房台代码"));
    const QString lower = asciiLower(typed);
    const QString pattern = containsPattern(lower);
    q.bind(QStringLiteral("p1"), pattern);
    q.bind(QStringLiteral("p2"), pattern);
    q.bind(QStringLiteral("t1"), lower);
    q.bind(QStringLiteral("t2"), lower);
    if (q.open() == 0) return std::nullopt;
    q.first();
    QuickRoomMatch m;
    m.IsInstantPay = q.field(QStringLiteral("启用即付款结算")).asBool();
    m.RoomName = q.field(QStringLiteral("房台名称")).asTrimmed();
    m.RoomCode = q.field(QStringLiteral("房台代码")).asTrimmed();
    m.AccountNo = q.field(QStringLiteral("帐单号")).asTrimmed();
    return m;
}

TfrmQInputRoomID::TfrmQInputRoomID(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmQInputRoomID"));
    setWindowTitle(QStringLiteral("输入房台名称或代码"));
    setWindowOpacity(180.0 / 255.0);
    setFixedSize(420, 150);

    EditRoomID = new QLineEdit(this);
    EditRoomID->setObjectName(QStringLiteral("EditRoomID"));
    EditRoomID->setMaxLength(6);
    QFont big = uiFont(48, true);
    // The pixel size replaces the size given to uiFont(), which ties the text height to the fixed
    // 112-pixel box.
    big.setPixelSize(96);
    EditRoomID->setFont(big);
    EditRoomID->setFixedHeight(112);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        b->setFixedSize(48, 20);
    }
    connect(BtnOK, &QPushButton::clicked, this, &TfrmQInputRoomID::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmQInputRoomID::BtnCancelClick);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 4);
    l->setSpacing(2);
    l->addWidget(EditRoomID);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    l->addLayout(buttons);
    EditRoomID->setFocus();
}

void TfrmQInputRoomID::keyPressEvent(QKeyEvent *e)
{
    // click() sends these keys down the same path as the mouse, so Escape empties the box too.
    switch (e->key()) {
    case Qt::Key_Escape: BtnCancel->click(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: BtnOK->click(); return;
    default: KDialog::keyPressEvent(e);
    }
}

void TfrmQInputRoomID::BtnCancelClick()
{
    EditRoomID->clear();
    done(mrCancel);
}

void TfrmQInputRoomID::BtnOKClick()
{
    const QString typed = EditRoomID->text();
    std::optional<QuickRoomMatch> m;
    // The blank test matters: an empty text would become the pattern "%%", which matches any room
    // code. Trimming is for this test alone; the search gets the text with its spaces.
    if (!typed.trimmed().isEmpty() && coreDMod()) m = findRoomByText(coreDMod()->ADOConnection, typed);
    if (!m) {
        EditRoomID->clear();
        EditRoomID->setFocus();
        return;
    }
    IsInstantPay = m->IsInstantPay;
    RoomName = m->RoomName;
    RoomCode = m->RoomCode;
    AccountNo = m->AccountNo;
    done(mrOk);
}

} // namespace ktv::shared
