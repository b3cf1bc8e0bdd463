/*
 * Builds the application root. It applies the theme to the whole application, hosts the home
 * screen in a margin-free layout, and puts an ErrorDialog over it when the screen's state asks for
 * one. A start-up failure swaps the update run factory for an empty one, so no run can start. On
 * the first show, that failure is reported as a status and in an error dialog. The dialog's exit
 * button is wired to the state, and the state's errorDialogClosed signal hides the dialog.
 */
#include "my_app.h"

#include "dialog_text_button.h"
#include "error_dialog.h"
#include "home_screen.h"
#include "theme_fonts.h"
#include "ui_texts.h"
#include "velmorant_theme.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

// By default this category enables only warnings and above, so the qCInfo line logged when a
// dialog appears stays off unless logging rules enable it.
Q_LOGGING_CATEGORY(lcUi, "pelvoro.ui", QtWarningMsg)

MyApp::MyApp(UpdateRunFactory makeRun, QString startupFailure, QWidget* parent)
    : QWidget(parent)
    , m_startupFailure(std::move(startupFailure)) {
    applyTheme();
    // When a start-up failure is given, makeRun is dropped and the screen gets no factory.
    m_home = new HomeScreen(m_startupFailure.isEmpty() ? std::move(makeRun) : UpdateRunFactory{});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_home);
    connect(&m_home->state(), &HomeScreenState::errorDialogRequested, this,
            &MyApp::showErrorDialog);
    connect(&m_home->state(), &HomeScreenState::errorDialogClosed, this, &MyApp::hideErrorDialog);
}

MyApp::~MyApp() = default;

QString MyApp::applicationTitle() {
    return UiTexts::applicationTitle();
}

void MyApp::applyTheme() {
    ThemeFonts::load();
    // The window's caption belongs to the engine; Qt would append a display name to it, so the
    // application's own title is only its accessible name.
    setAccessibleName(applicationTitle());
    const VelmorantTheme theme;
    const QColor white = QColor::fromRgba(UiStyle::white);
    // Starting from the current application palette keeps every role not set here. The same dark
    // canvas colour fills both Window and Base.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(UiStyle::canvasColor));
    palette.setColor(QPalette::WindowText, white);
    palette.setColor(QPalette::Text, white);
    palette.setColor(QPalette::Base, QColor::fromRgba(UiStyle::canvasColor));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(UiStyle::focusColor));
    palette.setColor(QPalette::ToolTipBase, theme.dialogTheme().background);
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::Button, theme.dialogTheme().background);
    palette.setColor(QPalette::ButtonText, white);
    QApplication::setPalette(palette);
    const TextStyle body = theme.textTheme().bodySmall;
    QApplication::setFont(ThemeFonts::font(body.family, body.pixelSize, body.weight));
    setAutoFillBackground(true);
}

void MyApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_startupFailure.isEmpty()) {
        // The text is copied and the member cleared before reporting, so a later show event does
        // nothing and the failure appears once.
        const QString text = m_startupFailure;
        m_startupFailure.clear();
        m_home->state().showStatus(UiTexts::errorStatusPrefix() + text, 0.0);
        // The task is kept in a member and waits until the state emits errorDialogClosed.
        m_startupFailureDialog = m_home->state().showErrorDialog(text);
    }
}

void MyApp::showErrorDialog(const QString& text) {
    // A second request while a dialog exists is ignored. m_dialog is a QPointer, so it becomes
    // null if the dialog is deleted.
    if (m_dialog)
        return;
    m_dialog = new ErrorDialog(text, this);
    // The screen behind keeps animating but takes no input, so Tab cannot reach it either.
    m_home->setEnabled(false);
    connect(m_dialog, &ErrorDialog::exitPressed, &m_home->state(),
            &HomeScreenState::exitFromErrorDialog);
    // The dialog covers the whole root, and resizeEvent keeps it matching.
    m_dialog->setGeometry(rect());
    m_dialog->show();
    m_dialog->raise();
    m_dialog->exitButton()->setFocus();
    qCInfo(lcUi) << "error dialog shown:" << text;
}

void MyApp::hideErrorDialog() {
    if (m_dialog)
        m_dialog->hide();
}

void MyApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_dialog)
        m_dialog->setGeometry(rect());
}

ErrorDialog* MyApp::errorDialog() const {
    return m_dialog.data();
}
