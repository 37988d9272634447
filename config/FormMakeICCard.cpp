/*
 * Builds a dialog with two list pages, order clerks and privileged persons, and puts the code of
 * the selected row onto a contactless card. One builder makes both pages and keeps the dataset,
 * table name and widgets of each in a Page, so the same making and testing code serves either
 * list. Making a card goes from the overwrite question through the card write to the stored
 * serial, the label and the operation log. Card type, port and baud rate are read from the data
 * module at each call.
 */
#include "config/FormMakeICCard.h"
#include "config/FormMasterData.h"
#include "config/OperatorRules.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "shared/cards/CardRoutines.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmMakeICCard::TfrmMakeICCard(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmMakeICCard"));
    setWindowTitle(S("IC卡制作"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(headerStrip(this, S("IC卡制作"), QStyle::SP_DriveHDIcon, Qt::white, QColor(0x1F, 0x3A, 0x68), 16));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    root->addWidget(PageControl1, 1);
    // The table name kept here is also where MakeCard stores the serial, so it must name the table
    // whose 员工代码 the dataset shows.
    Clerks = makePage(m_dm->ADOQueryEmployeeSet, S("T_点单员"),
                      {{S("员工姓名"), S("姓名"), 80}, {S("员工代码"), S("代码"), 70}, {S("启用包房点菜"), S("启用包房点菜"), 90},
                       {S("启用传菜"), S("启用传菜"), 70}, {S("启用大堂点菜"), S("启用大堂点菜"), 90}, {S("启用开台"), S("启用开台"), 70},
                       {S("启用预订房台"), S("启用预订房台"), 90}, {S("启用状态"), S("启用状态"), 70}},
                      S("点单员"), "1");
    Managers = makePage(m_dm->ADOTableULC, S("T_高级经营权限人"),
                        {{S("员工代码"), S("员工代码"), 70}, {S("员工姓名"), S("员工姓名"), 80}, {S("启用状态"), S("启用状态"), 70},
                         {S("启用允许打折"), S("打折"), 50}, {S("启用允许订位"), S("订位"), 50}, {S("启用允许公司数"), S("公司数"), 60},
                         {S("启用允许记帐"), S("记帐"), 50}, {S("启用允许签单"), S("签单"), 50}, {S("启用允许赠送"), S("赠送"), 50}},
                        S("高级经营权限人"), "2");
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnOK->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    root->addLayout(buttons);
    // Connected only now because Clerks and Managers receive their buttons from makePage. The
    // lambdas pass the member pages, which live as long as the dialog.
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Clerks.make, &QPushButton::clicked, this, [this] { MakeCard(Clerks); });
    connect(Clerks.test, &QPushButton::clicked, this, [this] { TestCard(Clerks); });
    connect(Managers.make, &QPushButton::clicked, this, [this] { MakeCard(Managers); });
    connect(Managers.test, &QPushButton::clicked, this, [this] { TestCard(Managers); });
    resize(760, 480);
    FormCreate();
}

TfrmMakeICCard::Page TfrmMakeICCard::makePage(Dataset *ds, const QString &table, const QList<DatasetModel::Column> &columns,
                                              const QString &caption, const char *suffix)
{
    // The order follows the fields of Page: dataset, table, grid, the make and test buttons, the
    // label. The four null pointers are filled in below before the page is returned.
    Page p{ds, table, nullptr, nullptr, nullptr, nullptr};
    auto *sheet = new QWidget(PageControl1);
    sheet->setObjectName(S("TabSheet") + QLatin1String(suffix));
    auto *l = new QVBoxLayout(sheet);
    p.grid = new DBGrid(ds, columns, sheet);
    // The rights columns show a check mark, not 0/1.
    QStringList flags;
    // Tested on the field name, not the heading: 启用允许打折 appears as 打折 and still counts as a flag,
    // while 员工代码 does not. A new rights column needs the same prefix to be drawn this way.
    for (const DatasetModel::Column &c : columns)
        if (c.field.startsWith(S("启用"))) flags << c.field;
    p.grid->gridModel()->setFlagFields(flags);
    p.grid->setObjectName(S("DBGrid") + QLatin1String(suffix));
    l->addWidget(p.grid, 1);
    auto *row = new QHBoxLayout;
    p.info = new QLabel(CardInfoCaption, sheet);
    p.info->setObjectName(S("LabelCardInfo") + QLatin1String(suffix));
    p.info->setFont(uiFont(12, true));
    row->addWidget(p.info, 1);
    p.make = new QPushButton(S("制卡(&M)"), sheet);
    p.make->setObjectName(S("BtnMake") + QLatin1String(suffix));
    p.test = new QPushButton(S("测试(&T)"), sheet);
    p.test->setObjectName(S("BtnTest") + QLatin1String(suffix));
    for (QPushButton *b : {p.make, p.test}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    l->addLayout(row);
    PageControl1->addTab(sheet, caption);
    return p;
}

void TfrmMakeICCard::FormCreate()
{
    try {
        // One try covers both lists, so an error on the clerks' list is shown and the second list
        // is not refreshed.
        for (Dataset *d : {Clerks.ds, Managers.ds}) d->refresh();
    } catch (...) {
        showCaughtException();
    }
}

bool TfrmMakeICCard::mayOverwrite(const QString &code)
{
    QString number;
    quint32 serial = 0;
    if (shared::ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), false, number, serial) != 0)
        return true;   // a blank card, or none that can be read
    number = number.trimmed();
    // Making the same person's card again replaces nothing, so no question is asked.
    if (number == code) return true;
    const QSqlDatabase db = m_dm->ADOConnection;
    const QVariantMap n{{S("n"), number}};
    QString question;
    // Members are looked up first; a number found both there and among the staff gets the question
    // about the member card.
    if (scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = :n"), n).toInt() > 0)
        question = S("此卡是会员卡（卡号：%1），制卡将覆盖会员卡号。\n是否继续制卡？").arg(number);
    else if (scalar(db, S("SELECT COUNT(*) FROM T_点单员 WHERE 员工代码 = :n"), n).toInt() > 0
             || scalar(db, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :n"), n).toInt() > 0)
        question = S("此卡是员工（代码：%1）的卡，制卡将覆盖原卡号。\n是否继续制卡？").arg(number);
    // The number belongs to nobody in the three tables, so it may be replaced without asking.
    if (question.isEmpty()) return true;
    return dlg::askYesNo(this, question, MasterTitle, MsgIcon::Question);
}

void TfrmMakeICCard::MakeCard(Page &page)
{
    if (!page.ds->isActive() || page.ds->isEmpty()) return;
    // The code is taken before the question opens, so the check, the card, the table and the log
    // all use one value.
    const QString code = page.ds->field(S("员工代码")).asTrimmed();
    try {
        if (!mayOverwrite(code)) return;
        quint32 serial = 0;
        // The write also delivers the serial, which is why the table can only be updated
        // afterwards. A result other than 0 leaves table, label and log untouched.
        if (shared::WriteCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, code, serial) != 0)
            return;
        const QString serialText = shared::CardSerialText(serial);
        storeCardSerial(m_dm->ADOConnection, page.table, code, serialText);
        // Reached only when storing the serial did not throw, so the label and the log entry stand
        // for a card and a table that were both written.
        page.info->setText(CardInfoPrefix + code);
        m_dm->WriteOperateLog(S("制卡"), S("表：%1，代码：%2，卡序列号：%3").arg(page.table, code, serialText));
    } catch (...) {
        showCaughtException();
    }
}

void TfrmMakeICCard::TestCard(Page &page)
{
    QString number;
    quint32 serial = 0;
    // On a result other than 0 the label keeps its former text. Nothing is written to the card or
    // the table here.
    if (shared::ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, number, serial) != 0)
        return;
    page.info->setText(CardInfoPrefix + number);
}

} // namespace ktv::config
