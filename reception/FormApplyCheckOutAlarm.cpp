/*
 * Builds a small warning window that names the room whose guests ask to change rooms. The
 * constructor lays it out at a fixed size, reads the room's name once and centres the window, but
 * does not show it. renew() sets the time and brings the window up, for the first request and for
 * each later one on the same object.
 */
#include "reception/FormApplyCheckOutAlarm.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Application.h"
#include <QFont>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>

namespace ktv::reception {

TfrmApplyCheckOutAlarm::TfrmApplyCheckOutAlarm(QWidget *owner, const QSqlDatabase &db, const QString &roomCode)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_roomCode(roomCode)
{
    setObjectName(QStringLiteral("TfrmApplyCheckOutAlarm"));
    setWindowTitle(QStringLiteral("申请转房提示"));
    // Closing frees the object, so it must be created with new, and a pointer kept elsewhere is
    // dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(445, 153);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    picture->setGeometry(16, 20, 56, 56);

    auto *box = new QLabel(this);
    box->setObjectName(QStringLiteral("Panel1"));
    box->setAutoFillBackground(true);
    QPalette tint = box->palette();
    tint.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));   // 15793407
    box->setPalette(tint);
    box->setGeometry(84, 16, 345, 64);
    QFont song;
    // SimSun comes first; the platform's CJK families follow for machines without it.
    song.setFamilies(QStringList{QStringLiteral("SimSun")} + cjkFontFamilies());
    song.setPixelSize(15);
    // "房台 <name> 的客人现在申请转房！", the name in bold navy: laid out in a
    // row, so a long name never covers the text.
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(4);
    auto *before = new QLabel(QStringLiteral("房台"), box);
    before->setObjectName(QStringLiteral("Label1"));
    LabelRoomName = new QLabel(box);
    LabelRoomName->setObjectName(QStringLiteral("LabelRoomName"));
    auto *after = new QLabel(QStringLiteral("的客人现在申请转房！"), box);
    after->setObjectName(QStringLiteral("Label2"));
    for (QLabel *l : {before, LabelRoomName, after}) {
        l->setFont(song);
        row->addWidget(l);
    }
    row->addStretch(1);
    // Set after the loop, which gives all three labels the plain font and would undo the bold.
    QFont bold = song;
    bold.setBold(true);
    LabelRoomName->setFont(bold);
    QPalette navy = LabelRoomName->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    LabelRoomName->setPalette(navy);

    LabelTime = new QLabel(this);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTime->setGeometry(84, 84, 345, 20);

    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Keeps 16 pixels to the right edge and 12 to the bottom: x = 349, y = 113.
    BtnClose->setGeometry(445 - 16 - 80, 153 - 12 - 28, 80, 28);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);

    LabelRoomName->setText(scalar(db, QStringLiteral("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :c"),
                                  {{QStringLiteral("c"), roomCode}})
                               .toString()
                               .trimmed());
    // Needs the fixed size set above. On a free area of 1920 x 1080 at the origin the centre is
    // (959, 539), the window's own is (222, 76), and the window goes to (737, 463).
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// Does not move the window again, so one the host has dragged aside keeps its place.
void TfrmApplyCheckOutAlarm::renew()
{
    LabelTime->setText(QLocale().toString(Clock::now().time(), QStringLiteral("HH:mm:ss")));
    if (isVisible()) raise();   // shown first, it is on top already
    else show();
    activateWindow();
}

} // namespace ktv::reception
