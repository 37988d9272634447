/*
 * Shows two independent editors side by side, one for groups and one for card classes, both
 * produced by makeBox from lists of columns, labels and titles. Each box posts, deletes and
 * appends on its own dataset, and errors are caught in the handlers and shown. The constructor
 * ends by refreshing both datasets, and done cancels and closes them.
 */
#include "config/FormCCHeadTop.h"
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include "platform/StatusNote.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

// The data module must already exist, since DMod is copied here and its datasets are used at once.
// FormShow comes last because it reads the dataset pointers that makeBox puts into Group and
// CardType.
TfrmCCHeadTop::TfrmCCHeadTop(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmCCHeadTop"));
    setWindowTitle(S("公关业务组设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    QLabel *title = nullptr;
    root->addWidget(headerStrip(this, S("公关业务组设置：设置公关经理从属于那一个业务组。  "
                                        "公关卡类设置：设置公关员卡的相关等级，每刷一次扣多少钱。"),
                                QStyle::SP_FileDialogInfoView, Qt::white, QColor(0x1F, 0x3A, 0x68), 10, &title));
    title->setWordWrap(true);
    auto *boxes = new QHBoxLayout;
    boxes->setContentsMargins(8, 4, 8, 0);
    auto *g = new QGroupBox(S("公关业务组设置："), this);
    Group = makeBox(g, m_dm->ADOTableCCHeadTop, {S("公关业务组代码"), S("公关业务组名称"), S("公关业务组描述")},
                    {S("业务组代码："), S("业务组名称："), S("描述：")}, {S("业务组代码"), S("业务组名称"), S("描述")}, "1");
    boxes->addWidget(g, 1);
    auto *c = new QGroupBox(S("公关员卡类设置："), this);
    CardType = makeBox(c, m_dm->ADOTableCCCardType, {S("卡类别代码"), S("卡类别名称"), S("扣款额")},
                       {S("卡类别代码："), S("卡类别名称："), S("扣款额：")}, {S("卡类别代码"), S("卡类别名称"), S("扣款额")}, "2");
    boxes->addWidget(c, 1);
    root->addLayout(boxes, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnOK->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->setContentsMargins(8, 0, 8, 0);
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    resize(860, 480);
    FormShow();
}

// The three lists run in parallel: entry 0 is the code, entry 1 the name and entry 2 the box's own
// third column. The suffix keeps object names apart, so "1" gives DBGrid1, BtnAdd1, BtnSave1 and
// BtnDelete1.
TfrmCCHeadTop::Box TfrmCCHeadTop::makeBox(QGroupBox *box, Dataset *ds, const QStringList &fields, const QStringList &labels,
                                          const QStringList &titles, const char *suffix)
{
    Box b{ds, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    auto *l = new QVBoxLayout(box);
    auto *grid = new QGridLayout;
    b.code = new DBEdit(ds, fields[0], box);
    // The code is not typed here; appendWithSixDigitCode deals with it when a row is added.
    b.code->setReadOnly(true);
    b.code->setMaxLength(6);
    placeField(box, grid, 0, 0, labels[0], b.code, S("6位"));
    b.name = new DBEdit(ds, fields[1], box);
    b.name->setMaxLength(20);
    placeField(box, grid, 1, 0, labels[1], b.name);
    // The column name decides the editor: 扣款额 gets a money field without a length limit, and the
    // group description gets a text field of at most 100 characters.
    DBEdit *third = fields[2] == S("扣款额") ? new DBEdit(ds, fields[2], box, DBEdit::Money) : new DBEdit(ds, fields[2], box);
    if (fields[2] != S("扣款额")) third->setMaxLength(100);
    placeField(box, grid, 2, 0, labels[2], third);
    l->addLayout(grid);
    b.grid = new DBGrid(ds, {{fields[0], titles[0], 80}, {fields[1], titles[1], 110}, {fields[2], titles[2], 110}}, box);
    b.grid->setObjectName(S("DBGrid") + QLatin1String(suffix));
    l->addWidget(b.grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    b.add = new QPushButton(S("添加(&A)"), box);
    b.save = new QPushButton(S("保存(&S)"), box);
    b.remove = new QPushButton(S("删除(&D)"), box);
    const char *names[] = {"BtnAdd", "BtnSave", "BtnDelete"};
    int i = 0;
    for (QPushButton *p : {b.add, b.save, b.remove}) {
        p->setObjectName(S(names[i++]) + QLatin1String(suffix));
        p->setAutoDefault(false);
        buttons->addWidget(p);
    }
    l->addLayout(buttons);
    // The local b is gone once this method returns, so the add handler keeps the address of the
    // member the result is assigned to. A suffix starting with 1 must therefore go with Group, and
    // any other with CardType.
    Box *self = suffix[0] == '1' ? &Group : &CardType;
    connect(b.add, &QPushButton::clicked, this, [this, self] { add(*self); });
    // The saved note appears only if post did not throw. The exception is caught inside the
    // handler because Qt does not support exceptions leaving a slot.
    connect(b.save, &QPushButton::clicked, this, [this, ds] {
        try {
            ds->post();
            noteSaved(this);
        } catch (...) {
            showCaughtException();
        }
    });
    connect(b.remove, &QPushButton::clicked, this, [this, ds] {
        try {
            if (!ds->isActive()) return;
            // Tested before the empty check, so a row still being inserted can be dropped even
            // when the table holds nothing else. It was never stored, so nothing is logged.
            if (ds->state() == Dataset::Insert) {
                ds->cancel();
                return;
            }
            if (ds->isEmpty()) return;
            // The log line is built from the current row, so it has to be written before
            // deleteRecord.
            m_dm->LogRecord(ds, S("删除"));
            ds->deleteRecord();
        } catch (...) {
            showCaughtException();
        }
    });
    return b;
}

void TfrmCCHeadTop::FormShow()
{
    try {
        // One try covers both tables: if the groups fail to refresh, the card classes are not
        // refreshed either.
        for (Dataset *d : {Group.ds, CardType.ds}) d->refresh();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmCCHeadTop::add(Box &b)
{
    try {
        // Pending changes are stored before the new row is begun. If that post throws, no row is
        // appended and the changes are not silently given up.
        if (b.ds->isModified()) b.ds->post();
        // The first key field is taken as the code column, so each dataset used here needs a key.
        // A false result means no row was added, and the default below must not be written.
        if (!appendWithSixDigitCode(this, b.ds, b.ds->keyFields().first(), b.name)) return;
        // Only card classes have a charge; a new one starts at 50 yuan and can be changed before
        // saving.
        if (b.ds == CardType.ds) b.ds->setValue(S("扣款额"), Money::fromYuan(50).toVariant());
    } catch (...) {
        showCaughtException();
    }
}

void TfrmCCHeadTop::done(int r)
{
    // Closing asks nothing: pending changes are dropped with the tables.
    for (Dataset *d : {Group.ds, CardType.ds}) {
        // Cancelling comes before closing, so no edit is still pending when the table closes. Both
        // tables are shared through the data module, and whoever uses them next finds them closed.
        d->cancel();
        d->close();
    }
    KDialog::done(r);
}

} // namespace ktv::config
