/*
 * Edits one personnel file as the current row of ADOQueryPersonnelLib, spread over tabs whose
 * fields are bound to that row. A new file starts in NewPersonnelRecord, which reserves a file
 * number and an employee code before appending the row; m_newRow records that they are held. Save
 * then posts the row together with its month rows, or Discard drops it and gives both numbers
 * back. Department, post and salary are open for entry only between those two points, and for a
 * file already saved they are just shown.
 */
#include "personnel/FormPersonnelEdit.h"
#include "personnel/DataModule.h"
#include "personnel/Records.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

namespace ktv::personnel {

// The whole window is built before the mode is looked at, because NewPersonnelRecord and showState
// work on its tabs and editors. In mode 1 the new row is already appended when the constructor
// returns, so the caller has to check started() before showing the dialog.
TfrmPersonnelEdit::TfrmPersonnelEdit(QWidget *owner, int mode)
    : TRecordEditor(owner, "TfrmPersonnelEdit", QStringLiteral("人事档案信息编辑"), DMod->ADOQueryPersonnelLib,
                    QStringLiteral("当前人事档案内容已经发生改变，是否保存其设置？"))
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *basic = new QWidget(PageControl1);
    auto *bl = new QHBoxLayout(basic);
    auto *g = new QGridLayout;
    EditFileNo = addEdit(g, 0, 0, QStringLiteral("人事档案编号"), QStringLiteral("档案编号："), true);
    EditCode = addEdit(g, 0, 1, QStringLiteral("员工代码"), QStringLiteral("员工代码："), true);
    EditName = addEdit(g, 0, 2, QStringLiteral("员工姓名"), QStringLiteral("姓名："));
    addPersonalFields(g, 1);
    bl->addLayout(g, 1);
    ImagePhoto = new shared::ClickLabel(basic);
    ImagePhoto->setObjectName(QStringLiteral("ImagePhoto"));
    ImagePhoto->setFixedSize(120, 150);
    ImagePhoto->setFrameShape(QFrame::Box);
    ImagePhoto->setCursor(Qt::PointingHandCursor);
    ImagePhoto->setAlignment(Qt::AlignCenter);
    Binder->bindPhoto(ImagePhoto, QStringLiteral("照片"));
    bl->addWidget(ImagePhoto, 0, Qt::AlignTop);
    PageControl1->addTab(basic, QStringLiteral("   基本信息   "));

    auto *post = new QWidget(PageControl1);
    auto *pg = new QGridLayout(post);
    // Not bound to the dataset: the row keeps a state code, and showState puts the matching
    // description here.
    EditState = new QLineEdit(post);
    EditState->setObjectName(QStringLiteral("EditState"));
    EditState->setReadOnly(true);
    pg->addWidget(makeLabel(post, QStringLiteral("人事状态：")), 0, 0);
    pg->addWidget(EditState, 0, 1);
    addDate(pg, 0, 1, QStringLiteral("录用日期"), QStringLiteral("录用日期："));
    CBDept = addCombo(pg, 1, 0, QStringLiteral("部门名称"), QStringLiteral("部门："),
                      DMod->GetDeptList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    CBPost = addCombo(pg, 1, 1, QStringLiteral("职务"), QStringLiteral("职务："),
                      DMod->GetPostList(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    EditSalary = addEdit(pg, 1, 2, QStringLiteral("基本工资"), QStringLiteral("基本工资："));
    pg->addWidget(makeLabel(post, QStringLiteral("保人信息")), 2, 0);
    addEdit(pg, 3, 0, QStringLiteral("担保人姓名"), QStringLiteral("保人姓名："));
    addEdit(pg, 3, 1, QStringLiteral("担保人关系"), QStringLiteral("与保人关系："));
    addEdit(pg, 3, 2, QStringLiteral("担保人电话"), QStringLiteral("保人电话："));
    pg->addWidget(makeLabel(post, QStringLiteral("投保信息")), 4, 0);
    addDate(pg, 5, 0, QStringLiteral("投保日期"), QStringLiteral("投保日期："));
    addCombo(pg, 5, 1, QStringLiteral("保险类型"), QStringLiteral("保险类型："),
             {QStringLiteral("社会养老保险"), QStringLiteral("医疗保险")});
    addEdit(pg, 5, 2, QStringLiteral("保险编号"), QStringLiteral("保险编号："));
    addDate(pg, 6, 0, QStringLiteral("退保日期"), QStringLiteral("退保日期："));
    pg->addWidget(makeLabel(post, QStringLiteral("劳务合同信息")), 7, 0);
    addEdit(pg, 8, 0, QStringLiteral("合同编号"), QStringLiteral("合同编号："));
    addDate(pg, 8, 1, QStringLiteral("合同生效日期"), QStringLiteral("生效日期："));
    addDate(pg, 8, 2, QStringLiteral("合同终止日期"), QStringLiteral("终止日期："));
    CheckBoxIC = new QCheckBox(QStringLiteral("是否持IC卡(系统操作权)"), post);
    CheckBoxIC->setObjectName(QStringLiteral("CheckBoxIC"));
    pg->addWidget(CheckBoxIC, 9, 1);
    PageControl1->addTab(post, QStringLiteral("   岗位信息   "));

    GridChange = new TDBGrid(PageControl1, "GridChange", DMod->ADOQueryPersonnalAdjust_ChangeWork,
                             {{QStringLiteral("登记日期"), QString()}, {QStringLiteral("变动类型"), QString()},
                              {QStringLiteral("变动前部门"), QString()}, {QStringLiteral("变动前职务"), QString()},
                              {QStringLiteral("变动后部门"), QString()}, {QStringLiteral("变动后职务"), QString()},
                              {QStringLiteral("变动后基本工资"), QString()}, {QStringLiteral("审核人姓名"), QString()}});
    GridReward = new TDBGrid(PageControl1, "GridReward", DMod->ADOQueryRewardPunish,
                             {{QStringLiteral("登记日期"), QString()}, {QStringLiteral("奖惩类型"), QString()},
                              {QStringLiteral("执行日期"), QString()}, {QStringLiteral("审核人姓名"), QString()}});
    if (mode == 0) {
        PageControl1->addTab(GridChange, QStringLiteral("  人事调动记录  "));
        PageControl1->addTab(GridReward, QStringLiteral("  奖惩记录  "));
    } else {
        // The grids are children of the tab widget without being tabs in this mode. Unless hidden
        // they would appear on top of its pages when the dialog is shown.
        GridChange->hide();
        GridReward->hide();
    }
    PageControl1->addTab(addMemo(PageControl1, QStringLiteral("个人简历")), QStringLiteral("   个人简历   "));
    PageControl1->addTab(addMemo(PageControl1, QStringLiteral("备注")), QStringLiteral("   备注信息   "));
    layout->addWidget(PageControl1);

    auto *buttons = new QHBoxLayout;
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加(&A)"));
    BtnSave = makeButton(this, "BtnSave", QStringLiteral("保存(&S)"));
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    for (QPushButton *b : {BtnAdd, BtnSave, BtnOK, BtnCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    BtnAdd->setEnabled(DMod->CanCreateFile);
    // The permission that allows new files also decides whether personal data is shown;
    // ImagePhotoClick asks the binder for the same setting.
    Binder->setHidePersonal(!DMod->CanCreateFile);

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmPersonnelEdit::BtnAddClick);
    connect(BtnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(BtnOK, &QPushButton::clicked, this, &TfrmPersonnelEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(CBDept, &QComboBox::currentTextChanged, this, &TfrmPersonnelEdit::CBDeptChange);
    connect(ImagePhoto, &shared::ClickLabel::clicked, this, &TfrmPersonnelEdit::ImagePhotoClick);
    // textEdited is emitted for typing but not for setText, so displaying another row does not
    // recompute the initials. They are written only into a row that already counts as modified.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_ds->isModified()) m_ds->setValue(QStringLiteral("姓名拼音"), TDModCore::GetPinyinInitials(t));
    });

    DMod->ADOTableWorkState->open();
    // Has to precede the mode branch: NewPersonnelRecord switches these editors on again for a new
    // file, and locking them afterwards would leave its department and post impossible to enter.
    setPostEditors(false);
    if (mode == 1) {
        m_started = NewPersonnelRecord();
    } else if (m_ds->recordCount() > 0) {
        // The history goes into the same datasets that the change and reward editors work on, so
        // their former rows are replaced by those of this file. With no current file neither query
        // is run.
        const QVariantMap f{{QStringLiteral("f"), m_ds->field(QStringLiteral("人事档案编号")).asTrimmed()}};
        DMod->RunQuery(DMod->ADOQueryPersonnalAdjust_ChangeWork,
                       QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 WHERE 人事档案编号 = :f ORDER BY ID"), f, true);
        DMod->RunQuery(DMod->ADOQueryRewardPunish,
                       QStringLiteral("SELECT * FROM E_考核奖惩明细 WHERE 人事档案编号 = :f ORDER BY ID"), f, true);
    }
    showState();
    Binder->refresh();
}

// Switched on by NewPersonnelRecord and off by Save. The department, post and salary of a saved
// file are changed through the post change editor, which also records the change.
void TfrmPersonnelEdit::setPostEditors(bool on)
{
    CBDept->setEnabled(on);
    CBPost->setEnabled(on);
    EditSalary->setEnabled(on);
}

// A new row may be the only one in the dataset, so a modified row counts even when recordCount()
// is 0. Without any row the code is taken as 0, and a code that locate does not find leaves the
// box empty. The search moves the cursor of the shared ADOTableWorkState.
void TfrmPersonnelEdit::showState()
{
    const int state = m_ds->isActive() && (m_ds->recordCount() || m_ds->isModified())
                          ? m_ds->field(QStringLiteral("人事状态代码")).asInt() : 0;
    Dataset *states = DMod->ADOTableWorkState;
    EditState->setText(states->locate(QStringLiteral("人事状态代码"), state)
                           ? states->field(QStringLiteral("人事状态描述")).asString() : QString());
}

// A pending row is saved first, and if that is refused no new one is begun. In the numbering calls
// the argument 1 asks for a number and 0 gives it back. Both numbers are obtained before append(),
// so a failure leaves the dataset without a new row.
bool TfrmPersonnelEdit::NewPersonnelRecord()
{
    if (m_ds->isModified() && !Save()) return false;
    // append() needs an open dataset that knows the table's columns.
    if (!m_ds->isActive())
        DMod->RunQuery(m_ds, QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事档案编号 = ''"), true);
    const QString fileNo = DMod->GetNextPersonnelFileNo(1);
    if (fileNo.isEmpty()) return false;
    const QString code = DMod->GetNextEmployeeCode(1);
    if (code.isEmpty()) {
        // The file number was already issued when the employee code failed, so it is returned
        // here; Discard will not do it, as m_newRow is not set yet.
        DMod->GetNextPersonnelFileNo(0);
        return false;
    }
    PageControl1->setCurrentIndex(0);
    setPostEditors(true);
    m_ds->append();
    // From here Discard owes both numbers back if the row is dropped.
    m_newRow = true;
    m_ds->setValue(QStringLiteral("人事档案编号"), fileNo);
    m_ds->setValue(QStringLiteral("员工代码"), code);
    m_ds->setValue(QStringLiteral("建档日期"), Clock::nowStamp());
    m_ds->setValue(QStringLiteral("录用日期"), Clock::today());
    m_ds->setValue(QStringLiteral("人事状态代码"), 1);
    m_ds->setValue(QStringLiteral("操作员姓名"), DMod->UserName);
    m_ds->setValue(QStringLiteral("操作员代码"), DMod->UserID);
    m_ds->setValue(QStringLiteral("入党否"), 0);
    m_ds->setValue(QStringLiteral("入团否"), 0);
    showState();
    Binder->refresh();
    // Comes after the defaults, so that they do not count as changes made by the user.
    markUnchanged();
    return true;
}

void TfrmPersonnelEdit::BtnAddClick()
{
    if (NewPersonnelRecord()) EditName->setFocus();
}

// Refills the post list for the chosen department and keeps the post if that department has it
// too. If the row holds post A and the new department offers only B and C, the combo ends without
// a selection and the row's 职务 is emptied, so Save refuses until a post is chosen.
void TfrmPersonnelEdit::CBDeptChange()
{
    const QString keep = CBPost->currentText();
    {
        const QSignalBlocker block(CBPost);
        CBPost->clear();
        CBPost->addItems(DMod->GetPostList(CBDept->currentText()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        CBPost->setCurrentIndex(CBPost->findText(keep));
    }
    // The row is emptied by hand because the combo's signals were blocked during the refill. An
    // empty combo alone is not enough: a stored post that is in the new list, though not selected
    // yet, is kept. A row not under modification is left as it is.
    if (CBPost->currentIndex() < 0 && m_ds->isModified() && !m_ds->field(QStringLiteral("职务")).asTrimmed().isEmpty()
        && CBPost->findText(m_ds->field(QStringLiteral("职务")).asTrimmed()) < 0)
        m_ds->setValue(QStringLiteral("职务"), QVariant());
}

// The chosen file's bytes go into the row unchanged; decoding them serves only to refuse a file
// that is no image before the row is touched. The picture reaches the table with the next Save.
// Nothing happens while personal data is hidden.
void TfrmPersonnelEdit::ImagePhotoClick()
{
    if (Binder->hidePersonal()) return;
    QFileDialog fd(this, QString(), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    fd.setObjectName(QStringLiteral("OpenPictureDialog1"));
    fd.setOption(QFileDialog::DontUseNativeDialog);
    fd.setFileMode(QFileDialog::ExistingFile);
    if (dlg::showModal(&fd) != mrOk || fd.selectedFiles().isEmpty()) return;
    QFile f(fd.selectedFiles().first());
    if (!f.open(QIODevice::ReadOnly)) {
        error(this, QStringLiteral("无法读取图片文件：%1").arg(f.fileName()));
        return;
    }
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull()) {
        error(this, QStringLiteral("不是有效的图片文件：%1").arg(f.fileName()));
        return;
    }
    m_ds->setValue(QStringLiteral("照片"), bytes);
}

// A new file is written together with the records that depend on it, an existing one is just
// posted. Department and post are required in both cases, and for a new file they are also copied
// into its month rows.
bool TfrmPersonnelEdit::Save()
{
    if (!m_ds->isModified()) return true;
    if (m_ds->field(QStringLiteral("部门名称")).asTrimmed().isEmpty()
        || m_ds->field(QStringLiteral("职务")).asTrimmed().isEmpty()) {
        warning(this, QStringLiteral("必须为当前人员指定一个部门并分配职务。"));
        PageControl1->setCurrentIndex(0);
        return false;
    }
    // Kept in a variable because post() ends the Insert state.
    const bool isNew = m_ds->state() == Dataset::Insert;
    bool rowsExisted = false;
    if (isNew) {
        QSqlDatabase db = DMod->ADOConnection;
        const QString applicant = m_ds->field(QStringLiteral("应聘建档编号")).asTrimmed();
        const QString code = m_ds->field(QStringLiteral("员工代码")).asTrimmed();
        // Rows already present for this employee code are not inserted a second time. The file
        // itself is still saved, and the message about it waits until the transaction is over.
        rowsExisted = monthRowsExist(db, code);
        // The file, its assessment marked filed and its month rows: all or nothing.
        runInTransaction(db, [&] {
            // Only a file that carries an applicant number has an assessment to mark.
            if (!applicant.isEmpty()) markAssessmentsFiled(db, applicant, true);
            if (!rowsExisted)
                insertMonthRows(db, m_ds->field(QStringLiteral("员工姓名")).asString(), code,
                                m_ds->field(QStringLiteral("部门名称")).asString(),
                                m_ds->field(QStringLiteral("职务")).asString(),
                                Clock::now().date().toString(QStringLiteral("yyyy-MM")));
            m_ds->post();
        }, Isolation::ReadCommitted, 0);
        // The numbers now belong to a saved file, so a later Discard must not return them. If the
        // transaction throws, this line is not reached and they can still be given back.
        m_newRow = false;
    } else {
        m_ds->post();
    }
    if (rowsExisted)
        dlg::showMessage(this, QStringLiteral("操作无效。已经为此员工创建了排班表！"), QStringLiteral("Error"), MsgIcon::Error);
    setPostEditors(false);
    return true;
}

// The state is read before cancel(), which ends Insert. Numbers are returned only for a row that
// NewPersonnelRecord started and Save has not posted; dropping the edits of an existing file
// leaves the numbering alone.
void TfrmPersonnelEdit::Discard()
{
    const bool wasNew = m_ds->state() == Dataset::Insert && m_newRow;
    m_ds->cancel();
    if (wasNew) {
        DMod->GetNextPersonnelFileNo(0);
        DMod->GetNextEmployeeCode(0);
    }
    m_newRow = false;
}

} // namespace ktv::personnel
