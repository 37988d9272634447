/*
 * Asks for a number or a short text in an editable box, with arrows and digit keys to fill it
 * without a keyboard. The box's text is the one source of the value: typing, digit keys and arrows
 * all change it, and TUpDown parses it on demand, remembering the last number that was valid.
 * Callers switch on the extra parts, show the box modally and read the controls afterwards; OK
 * itself checks nothing. The design size is a lower limit, raised at each show when a style needs
 * more room.
 */
#include "shared/FormInput.h"

#include "platform/Application.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
constexpr int kArrowHeight = 14;
}

// setFixedSize sets minimum and maximum alike, and a style sheet that raises the minimum would
// collide with the old maximum. A 28 x 24 key given a minimum of 60 x 48 gets that as its maximum
// too. Polishing first makes sure the style's sizes are already applied.
void letStyleGrow(QWidget *button)
{
    button->ensurePolished();
    button->setMaximumSize(button->maximumSize().expandedTo(button->minimumSize()));
}

// One arrow taller than kArrowHeight is enough to put them side by side: at 14 they stay stacked,
// at 15 they do not. Stacked tall arrows would outgrow the line of the edit box.
void arrangeArrows(QBoxLayout *arrows)
{
    bool tall = false;
    for (int i = 0; i < arrows->count(); ++i)
        if (QWidget *arrow = arrows->itemAt(i)->widget()) {
            letStyleGrow(arrow);
            tall = tall || arrow->minimumHeight() > kArrowHeight;
        }
    arrows->setDirection(tall ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

TUpDown::TUpDown(QComboBox *associate, QWidget *parent) : QWidget(parent), m_edit(associate)
{
    setObjectName(QStringLiteral("UpDown"));
    auto *l = new QVBoxLayout(this);
    m_arrows = l;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *up = new QToolButton(this);

    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("UpDownUp"));
    auto *down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("UpDownDown"));
    for (QToolButton *b : {up, down}) {
        // Keeps the focus in the edit box while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, kArrowHeight);
        l->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

// Text that is no valid int, including an empty box, yields the last valid number instead. With a
// range of 1 to 10, "25" returns 10, and "abc" after "7" returns 7. The box's text is not
// corrected here. Min must not exceed Max.
int TUpDown::position() const
{
    bool ok = false;
    const int v = m_edit->currentText().trimmed().toInt(&ok);
    if (ok) m_last = v;
    return qBound(Min, m_last, Max);
}

// Unlike position(), this writes the clamped number back into the box.
void TUpDown::setPosition(int p)
{
    m_last = qBound(Min, p, Max);
    m_edit->setEditText(QString::number(m_last));
}

// Starts from the clamped value: in a range of 1 to 10, a typed 25 becomes 10 at the next click
// up, and 9 at a click down.
void TUpDown::step(int delta) { setPosition(position() + delta); }

bool TUpDown::event(QEvent *e)
{
    const bool done = QWidget::event(e);
    // Runs after the base class has handled the event, and again at each style change, since a new
    // style may alter the arrows' heights.
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange) arrangeArrows(m_arrows);
    return done;
}

TfrmInput::TfrmInput(QWidget *owner)
    : KDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfrmInput"));
    setWindowTitle(QStringLiteral("输入筐"));
    setDesignSize(336, 170);

    // The box's own prompt; callers replace it, except the send-back.
    Label = new QLabel(QStringLiteral("请输入退品数量："), this);
    Label->setObjectName(QStringLiteral("Label"));
    Edit = new QComboBox(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setEditable(true);
    Edit->setInsertPolicy(QComboBox::NoInsert);
    Edit->setFont(uiFont(12, true));
    Edit->setEditText(QStringLiteral("1"));
    UpDown = new TUpDown(Edit, this);
    UpDown->setPosition(1);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QComboBox(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEditable(true);
    Edit2->setInsertPolicy(QComboBox::NoInsert);
    Edit2->setFont(uiFont(12, true));
    Label2->hide();
    Edit2->hide();

    CheckBox1 = new QCheckBox(QStringLiteral("是否必点"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();

    PanelNum = new QFrame(this);
    PanelNum->setObjectName(QStringLiteral("PanelNum"));
    auto *keys = new QHBoxLayout(PanelNum);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(2);
    const QString captions = QStringLiteral("1234567890");
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QToolButton(PanelNum);
        // The names count from 1, so the key showing 0 is SpeedButton10.
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(captions.mid(i, 1));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(28, 24);
        connect(b, &QToolButton::clicked, this, &TfrmInput::SpeedButton10Click);
        keys->addWidget(b);
        digitKeys << b;
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BtnClear = new QPushButton(QStringLiteral("清除"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    // Without this the button would become the default while it has the focus, and Enter would
    // press it instead of OK.
    BtnClear->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnClear, &QPushButton::clicked, this, &TfrmInput::BtnClearClick);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(Label, 0, 0, 1, 3);
    grid->addWidget(Edit, 1, 0, 1, 2);
    grid->addWidget(UpDown, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 3);
    grid->addWidget(Edit2, 3, 0, 1, 3);
    grid->addWidget(PanelNum, 4, 0, 1, 3);
    grid->addWidget(CheckBox1, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtnClear);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    // An editable box with choices keeps Enter for itself; here it confirms.
    for (QComboBox *c : {Edit, Edit2}) c->lineEdit()->installEventFilter(this);
    Edit->setFocus();
}

bool TfrmInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == Edit->lineEdit() || watched == Edit2->lineEdit())) {
            BitBtn1->click();
            // Consumes the key, so the combo box does not handle the same Enter as well.
            return true;
        }
    }
    return KDialog::eventFilter(watched, event);
}

void TfrmInput::setDesignSize(int w, int h)
{
    m_designSize = QSize(w, h);
    setFixedSize(m_designSize);
}

void TfrmInput::setVisible(bool visible)
{
    if (visible) {
        // Keys a style made larger (the lobby's touch sizes) are not
        // squeezed: the box grows to hold them, before it is placed.
        ensurePolished();
        for (QToolButton *key : digitKeys) letStyleGrow(key);
        // The layout must be recalculated after the keys grew, or the minimum read next could
        // still be the old one.
        layout()->activate();
        // Starts from the design size, not the current one, so repeated shows do not add up. A
        // design of 336 x 170 with a layout minimum of 300 x 190 gives 336 x 190.
        setFixedSize(m_designSize.expandedTo(layout()->totalMinimumSize()));
    }
    KDialog::setVisible(visible);
}

void TfrmInput::showEvent(QShowEvent *e)
{
    KDialog::showEvent(e);
    Edit->setFocus();
    // With the preset text selected, the first digit typed or clicked replaces it.
    if (Edit->lineEdit()) Edit->lineEdit()->selectAll();
}

void TfrmInput::setTextMode()
{
    UpDown->hide();
    PanelNum->hide();
}

void TfrmInput::setMasked(bool masked)
{
    for (QComboBox *c : {Edit, Edit2}) {
        // Drops the preset text and the choices, so neither ends up in a masked entry. Unmasking
        // keeps the contents.
        if (masked) c->clear();
        c->lineEdit()->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void TfrmInput::showSecond(const QString &prompt)
{
    Label2->setText(prompt);
    Label2->show();
    Edit2->show();
    setDesignSize(336, 220);
}

void TfrmInput::showMustOrder(bool checked)
{
    CheckBox1->setChecked(checked);
    CheckBox1->show();
    // This and showSecond each set the whole design size, so the later call decides it; setVisible
    // still enlarges the box if both parts need more.
    setDesignSize(336, 196);
}

void TfrmInput::setChoices(const QStringList &items)
{
    const QString keep = Edit->currentText();
    Edit->clear();
    Edit->addItems(items);
    // Clearing the list empties the text, and adding items to an empty box selects the first, so
    // the earlier text is put back.
    Edit->setEditText(keep);
}

void TfrmInput::setMaxLength(int n)
{
    Edit->lineEdit()->setMaxLength(n);
    Edit2->lineEdit()->setMaxLength(n);
}

// Serves all ten digit keys, told apart by sender(), and writes to Edit only. A selection empties
// the whole box first; after that digits are appended. A box opened with "1" selected shows "25"
// after the keys 2 and 5.
void TfrmInput::SpeedButton10Click()
{
    auto *b = qobject_cast<QToolButton *>(sender());
    if (!b) return;
    QLineEdit *le = Edit->lineEdit();
    if (le->hasSelectedText()) le->clear();
    le->setText(le->text() + b->text());
}

// Clears the text only. UpDown still remembers its last number, so position() on the empty box
// returns that, clamped to the range, and not zero.
void TfrmInput::BtnClearClick()
{
    Edit->lineEdit()->clear();
    Edit->setFocus();
}

} // namespace ktv::shared
