/*
 * Builds a modal message box inside a frameless dialog, with a painted icon, a main and an
 * informative text, an optional password field and a Yes/Cancel pair of buttons. setIcon and
 * setEncryptionMode drive which widgets are shown through updateIconPixmap and updateButtons. In
 * password mode, confirm checks the entry through passwordAccepted, which uses the box's own
 * record first and otherwise a verifier that every box in the process shares under a mutex. Each
 * way out clears the password field: confirm, reject, exec and setEncryptionMode.
 */
#include "framelessmessagebox.h"

#include "custompushbutton.h"
#include "framelesshelper.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int IconSize = 40;

// Guards the shared verifier, which may be set and read from different threads.
QMutex verifierMutex;
// Function-local static, so the verifier is built on first use instead of during static
// initialisation.
FramelessMessageBox::PasswordVerifier &defaultVerifier()
{
    static FramelessMessageBox::PasswordVerifier verifier;
    return verifier;
}

// Paints the icon for one of the four standard kinds and returns a null pixmap for any other kind,
// including NoIcon, which updateIconPixmap uses to hide the label.
QPixmap paintIcon(QMessageBox::Icon icon, int size, qreal dpr)
{
    QColor fill;
    QColor ink = Qt::white;
    QString glyph;
    switch (icon) {
    case QMessageBox::Information:
        fill = QColor(0x3d, 0x8f, 0xd9);
        glyph = QStringLiteral("i");
        break;
    case QMessageBox::Warning:
        fill = QColor(0xe8, 0xa3, 0x1d);
        ink = QColor(0x1e, 0x1e, 0x1e);
        glyph = QStringLiteral("!");
        break;
    case QMessageBox::Critical:
        fill = QColor(0xe0, 0x45, 0x45);
        glyph = QStringLiteral("\u00d7");
        break;
    case QMessageBox::Question:
        fill = QColor(0x3d, 0x8f, 0xd9);
        glyph = QStringLiteral("?");
        break;
    default:
        return QPixmap();
    }
    // The backing store holds size×dpr device pixels, while the ratio set below keeps the logical
    // size at size. For example, 40 at a ratio of 1.5 gives 60×60 device pixels that lay out as
    // 40×40.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Insets by one pixel so antialiased edges are not clipped at the pixmap border.
    const QRectF box(1, 1, size - 2, size - 2);
    if (icon == QMessageBox::Warning) {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top() + 1);
        triangle.lineTo(box.right(), box.bottom() - 2);
        triangle.lineTo(box.left(), box.bottom() - 2);
        triangle.closeSubpath();
        // Outlining the filled triangle with a 3-pixel pen of the same colour and round joins
        // gives it rounded corners.
        QPen edge(fill, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(edge);
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
    } else {
        p.drawEllipse(box);
    }
    QFont font;
    font.setBold(true);
    // The cross glyph is drawn larger: at size 40 it is 29 px (0.72×40 rounded) against 24 px for
    // the other glyphs.
    font.setPixelSize(qRound(size * (icon == QMessageBox::Critical ? 0.72 : 0.6)));
    p.setFont(font);
    p.setPen(ink);
    // Moves the "!" down by 18% of the size (7.2 px at 40) so it sits in the wider lower part of
    // the triangle, not at its apex.
    const QRectF textBox = icon == QMessageBox::Warning ? box.adjusted(0, size * 0.18, 0, 0) : box;
    p.drawText(textBox, Qt::AlignCenter, glyph);
    return pixmap;
}
} // namespace

FramelessMessageBox::FramelessMessageBox(QWidget *parent)
    : FramelessDialog(parent)
    , m_labelIcon(new QLabel(contentWidget()))
    , m_labelText(new QLabel(contentWidget()))
    , m_labelInformativeText(new QLabel(contentWidget()))
    , m_lEditPassword(new QLineEdit(contentWidget()))
    , m_btnYes(new CustomPushButton(contentWidget()))
    , m_btnCancel(new CustomPushButton(contentWidget()))
{
    setObjectName(QStringLiteral("FramelessMessageBox"));
    setModal(true);
    // Message boxes keep the size their layout gives them; only moving stays enabled.
    framelessHelper()->setWidgetResizable(false);

    m_labelIcon->setObjectName(QStringLiteral("labelIcon"));
    m_labelIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_labelIcon->setFixedWidth(IconSize + 4);
    m_labelIcon->hide();
    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_labelText->setWordWrap(true);
    m_labelText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labelInformativeText->setObjectName(QStringLiteral("labelInformativeText"));
    m_labelInformativeText->setWordWrap(true);
    m_labelInformativeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labelInformativeText->hide();
    m_lEditPassword->setObjectName(QStringLiteral("lEditPassword"));
    m_lEditPassword->setEchoMode(QLineEdit::Password);
    m_lEditPassword->setContextMenuPolicy(Qt::NoContextMenu);
    m_lEditPassword->hide();
    m_btnYes->setObjectName(QStringLiteral("btnYes"));
    // Yes is the default button, so Enter confirms. Cancel is explicitly not auto-default, so
    // focus on it does not take the Enter key over.
    m_btnYes->setDefault(true);
    m_btnYes->setAutoDefault(true);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);

    QFont mainFont = m_labelText->font();
    mainFont.setBold(true);
    m_labelText->setFont(mainFont);

    auto *grid = new QGridLayout(contentWidget());
    grid->setContentsMargins(20, 18, 20, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // The icon spans the three text rows, so the texts and the password field line up in column 1
    // beside it.
    grid->addWidget(m_labelIcon, 0, 0, 3, 1);
    grid->addWidget(m_labelText, 0, 1);
    grid->addWidget(m_labelInformativeText, 1, 1);
    grid->addWidget(m_lEditPassword, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_btnYes);
    buttons->addWidget(m_btnCancel);
    grid->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Keeps short messages from making a narrow box; longer texts wrap at this width and above.
    grid->setColumnMinimumWidth(1, 320);

    connect(m_btnYes, &QPushButton::clicked, this, &FramelessMessageBox::confirm);
    connect(m_btnCancel, &QPushButton::clicked, this, &FramelessMessageBox::reject);

    retranslate();
    updateButtons();
}

FramelessMessageBox::~FramelessMessageBox() = default;

void FramelessMessageBox::setIcon(QMessageBox::Icon icon)
{
    m_icon = icon;
    updateIconPixmap();
    updateButtons();
}

void FramelessMessageBox::setText(const QString &text)
{
    m_labelText->setText(text);
}

QString FramelessMessageBox::text() const
{
    return m_labelText->text();
}

void FramelessMessageBox::setInformativeText(const QString &text)
{
    m_labelInformativeText->setText(text);
    m_labelInformativeText->setVisible(!text.isEmpty());
}

QString FramelessMessageBox::informativeText() const
{
    return m_labelInformativeText->text();
}

// Clears the field on every switch, so an entry never survives a change of mode.
void FramelessMessageBox::setEncryptionMode(bool enabled)
{
    m_encryptionMode = enabled;
    m_lEditPassword->setVisible(enabled);
    m_lEditPassword->clear();
    updateButtons();
}

void FramelessMessageBox::setPassword(const QString &record)
{
    m_password = record;
}

void FramelessMessageBox::setDefaultPasswordVerifier(PasswordVerifier verifier)
{
    QMutexLocker lock(&verifierMutex);
    defaultVerifier() = std::move(verifier);
}

bool FramelessMessageBox::hasDefaultPasswordVerifier()
{
    QMutexLocker lock(&verifierMutex);
    return bool(defaultVerifier());
}

// Clears any earlier entry and places focus before the base exec shows the box, so each run starts
// empty with the cursor in the right field.
int FramelessMessageBox::exec()
{
    m_lEditPassword->clear();
    if (m_encryptionMode)
        m_lEditPassword->setFocus();
    else
        m_btnYes->setFocus();
    return FramelessDialog::exec();
}

void FramelessMessageBox::reject()
{
    m_lEditPassword->clear();
    // Uses QMessageBox::Cancel as the result code, so callers compare exec() against QMessageBox
    // values and not QDialog::Rejected.
    done(QMessageBox::Cancel);
}

void FramelessMessageBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    FramelessDialog::changeEvent(event);
}

// Re-renders the icon at the ratio the widget has when shown, which can differ from the one it had
// when setIcon ran.
void FramelessMessageBox::showEvent(QShowEvent *event)
{
    updateIconPixmap();
    // A hint must not look like an entry already typed; style sheets give it the full text colour.
    m_lEditPassword->ensurePolished();
    QPalette hint = m_lEditPassword->palette();
    const QColor text = hint.color(QPalette::Text);
    const QColor base = hint.color(QPalette::Base);
    hint.setColor(QPalette::PlaceholderText,
                  QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                         (text.blue() + base.blue()) / 2));
    m_lEditPassword->setPalette(hint);
    FramelessDialog::showEvent(event);
}

void FramelessMessageBox::confirm()
{
    if (!m_encryptionMode) {
        done(QMessageBox::Yes);
        return;
    }
    // The field is cleared whether or not the entry passed. A wrong entry ends the box with Abort
    // instead of leaving it open.
    const bool accepted = passwordAccepted(m_lEditPassword->text());
    m_lEditPassword->clear();
    done(accepted ? QMessageBox::Yes : QMessageBox::Abort);
}

bool FramelessMessageBox::passwordAccepted(const QString &entry) const
{
    // A non-empty record on the box takes precedence over the default verifier.
    if (!m_password.isEmpty())
        return Paneware::verifyPassword(entry, m_password);
    PasswordVerifier verifier;
    {
        // Copies the verifier under the lock and calls it after the lock is released, so a slow
        // verifier does not block other threads that set or query the default.
        QMutexLocker lock(&verifierMutex);
        verifier = defaultVerifier();
    }
    // No reference at all: nothing may pass.
    return verifier ? verifier(entry) : false;
}

void FramelessMessageBox::updateIconPixmap()
{
    const QPixmap pixmap = paintIcon(m_icon, IconSize, devicePixelRatioF());
    m_labelIcon->setPixmap(pixmap);
    m_labelIcon->setVisible(!pixmap.isNull());
}

void FramelessMessageBox::updateButtons()
{
    // Cancel appears only when there is a real choice: a password prompt or a question. Other
    // kinds show a lone Ok.
    m_btnCancel->setVisible(m_encryptionMode || m_icon == QMessageBox::Question);
}

void FramelessMessageBox::retranslate()
{
    // The confirm button always reads "Ok", even though it returns QMessageBox::Yes.
    m_btnYes->setText(tr("Ok"));
    m_btnCancel->setText(tr("Cancel"));
    m_lEditPassword->setPlaceholderText(tr("Password"));
}
