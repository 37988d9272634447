/*
 * Picks one person from a list of text lines, narrowed by typing, by on-screen letters or by the
 * arrow keys. The constructor splits the text into m_entries with the pinyin initials of each line
 * beside it, and EditChange() refills the list with the lines that match the box. The box and the
 * list feed each other, so m_typing tells typed text, which filters, from an entry copied in while
 * walking the list, which must not. BtnOKClick() cuts the code and name out of the selected line
 * and closes with mrOk.
 */
#include "shared/FormSelectMan.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/FormInput.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ktv::shared {

// The code is the first six characters of a line, so shorter codes must be padded to six by
// whoever builds the list.
QString pickerCode(const QString &entry) { return entry.left(6); }

QString pickerName(const QString &entry, bool keepAnnotation)
{
    // Index 9 lies past the six-character code and three separating characters: "000012 | LIN <A>"
    // gives the name "LIN", or "LIN <A>" when the annotation is kept.
    QString name = entry.mid(9);
    if (!keepAnnotation) {
        const int at = name.indexOf(QLatin1String(" <"));
        if (at >= 0) name = name.left(at);
    }
    return name;
}

namespace {
constexpr int kLetterHeight = 22;
constexpr int kLettersARow = 9;
} // namespace

TfrmSelectMan::TfrmSelectMan(QWidget *owner, const QString &listText) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmSelectMan"));
    setWindowTitle(QStringLiteral("高级经营权限人"));
    resize(430, 420);

    Label1 = new QLabel(QStringLiteral("请输入拼音码、姓名或员工代码："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // Sorted rows need not follow the order of m_entries, so a row number must not be used as an
    // index into it; the methods read the item's own text.
    ListBox->setSortingEnabled(true);
    BtnClear = new QPushButton(QStringLiteral("清除"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BtnClear, BtnOK, BitBtn2}) b->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto *b = new QToolButton(this);
        b->setText(QString(QLatin1Char(c)));
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(QLatin1Char(c)));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(26, kLetterHeight);
        connect(b, &QToolButton::clicked, this, &TfrmSelectMan::AClick);
        (c <= 'M' ? left : right)->addWidget(b);
        letterButtons << b;
    }
    auto *grid = new QGridLayout(this);
    m_grid = grid;
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Edit, 1, 0, 1, 3);
    grid->addLayout(left, 2, 0);
    grid->addWidget(ListBox, 2, 1);
    grid->addLayout(right, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnClear);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(Edit, &QLineEdit::textChanged, this, &TfrmSelectMan::EditChange);
    connect(ListBox, &QListWidget::itemClicked, this, &TfrmSelectMan::ListBoxClick);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &TfrmSelectMan::BtnOKClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSelectMan::BtnOKClick);
    connect(BtnClear, &QPushButton::clicked, this, &TfrmSelectMan::BtnClearClick);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Edit->installEventFilter(this);
    ListBox->installEventFilter(this);

    for (const QString &line : listText.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.trimmed().isEmpty()) continue;
        // Both lists grow together because EditChange() pairs them by index; a skipped blank line
        // has to be missing from both.
        m_entries << line;
        m_initials << TDModCore::GetPinyinInitials(line);
    }
    fill(m_entries);
    Edit->setFocus();
}

void TfrmSelectMan::setVisible(bool visible)
{
    // Letters that a style makes taller (the lobby's touch sizes) would not
    // fit two columns beside the list: they go in rows under it.
    if (visible && !m_lettersUnder && !letterButtons.isEmpty()) {
        // The style's sizes are applied before the window appears, so the height test below sees
        // the final minimum. Once moved, the letters stay under the list for later showings.
        for (QToolButton *b : letterButtons) letStyleGrow(b);
        if (letterButtons.first()->minimumHeight() > kLetterHeight) {
            m_lettersUnder = true;
            // Each letter sits in one of the two side columns; removing it from the other does
            // nothing.
            for (int column : {0, 2})
                if (QLayoutItem *letters = m_grid->itemAtPosition(2, column); letters && letters->layout())
                    for (QToolButton *b : letterButtons) letters->layout()->removeWidget(b);
            // The row of buttons is taken out without being deleted and put back one row lower,
            // since the letters now need row 3.
            QLayoutItem *buttons = m_grid->itemAtPosition(3, 0);
            m_grid->removeItem(buttons);
            auto *keys = new QGridLayout;
            // With nine to a row, J (index 9) starts row 1 and Z (index 25) lands in row 2, column
            // 7.
            for (int i = 0; i < letterButtons.size(); ++i) keys->addWidget(letterButtons[i], i / kLettersARow, i % kLettersARow);
            m_grid->addLayout(keys, 3, 0, 1, 3);
            m_grid->addItem(buttons, 4, 0, 1, 3);
            adjustSize();
        }
    }
    KDialog::setVisible(visible);
}

void TfrmSelectMan::fill(const QStringList &lines)
{
    ListBox->clear();
    ListBox->addItems(lines);
}

void TfrmSelectMan::EditChange(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        // An empty box brings back the whole list, whatever m_typing says.
        fill(m_entries);
        return;
    }
    // Without this test, an entry copied into the box by the arrow keys would narrow the very list
    // being walked through.
    if (!m_typing) return;
    const QString k = text.toUpper();
    QStringList shown;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_initials[i].contains(k) || m_entries[i].contains(k)) shown << m_entries[i];
    fill(shown);
}

void TfrmSelectMan::AClick()
{
    auto *b = qobject_cast<QToolButton *>(sender());
    if (!b) return;
    // A selected part of the text is deleted first; the letter then goes at the end, wherever the
    // cursor is.
    if (Edit->hasSelectedText()) Edit->del();
    Edit->setText(Edit->text() + b->text());
    m_typing = true;
}

void TfrmSelectMan::ListBoxClick()
{
    QListWidgetItem *item = ListBox->currentItem();
    if (!item) return;
    QString line = item->text();
    if (!keepAnnotation) {
        const int at = line.indexOf(QLatin1String(" <"));
        if (at >= 0) line = line.left(at);
    }
    Edit->setText(line);
}

void TfrmSelectMan::BtnOKClick()
{
    QListWidgetItem *item = ListBox->currentItem();
    // Focus can make an entry current without selecting it, so being current is not enough to
    // count as a choice.
    if (!item || !item->isSelected()) {
        dlg::showMessage(this, QStringLiteral("请在列表中选择一个成员！"), QStringLiteral("Travok娱乐管理"), MsgIcon::Error);
        ListBox->setFocus();
        return;
    }
    SelectedCode = pickerCode(item->text());
    SelectedName = pickerName(item->text(), keepAnnotation);
    done(mrOk);
}

void TfrmSelectMan::BtnClearClick()
{
    // Clearing the box fires EditChange(), which shows all entries again.
    Edit->clear();
    Edit->setFocus();
}

bool TfrmSelectMan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return KDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const int key = ke->key();
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Edit) {
        if (upDown) {
            m_typing = false;
            // The entry after the selected one, the first when none is
            // selected (the list's focus makes an unselected entry current).
            const QListWidgetItem *selected = ListBox->currentItem();
            const int next = selected && selected->isSelected() ? ListBox->currentRow() + 1 : 0;
            ListBox->setFocus();
            // At the end of the list nothing moves: with 5 entries and row 4 selected, `next` is 5
            // and row 4 stays.
            if (next < ListBox->count()) ListBox->setCurrentRow(next);
            ListBoxClick();
            return true;
        }
        if (enter) {
            ListBox->setFocus();
            // Enter in the box takes the first entry still shown; if the filter left none,
            // BtnOKClick() shows its message instead.
            if (ListBox->count() > 0) ListBox->setCurrentRow(0);
            BtnOKClick();
            return true;
        }
        m_typing = true;
        return false;
    }
    if (watched == ListBox) {
        if (enter) {
            BtnOKClick();
            return true;
        }
        if (upDown) {
            m_typing = false;
            const bool handled = QObject::eventFilter(watched, event);
            // The list moves its row only after this filter returns, so the copy into the box is
            // queued; a direct call would copy the entry being left.
            QMetaObject::invokeMethod(this, &TfrmSelectMan::ListBoxClick, Qt::QueuedConnection);
            return handled;
        }
        m_typing = true;
        Edit->setFocus();
        QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text());
        // The copy passes through this filter again, now as a key of the box, and is let through
        // there, so typing on the list continues the search text.
        QCoreApplication::sendEvent(Edit, &copy);
        return true;
    }
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::shared
