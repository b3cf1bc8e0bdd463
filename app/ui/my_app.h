#pragma once

#include "home_screen_state.h"

#include <QPointer>
#include <QWidget>

class ErrorDialog;
class HomeScreen;

// The application root: the theme applied to the application, the one screen, and the error
// dialog over it when the state asks for one.
class MyApp : public QWidget {
    Q_OBJECT
public:
    // `makeRun` creates the update run; `startupFailure`, when not empty, is a failure of the
    // start-up itself: the screen then shows it in the error dialog and runs no update.
    explicit MyApp(UpdateRunFactory makeRun = {}, QString startupFailure = {},
                   QWidget* parent = nullptr);
    ~MyApp() override;

    static QString applicationTitle();
    HomeScreen* homeScreen() const { return m_home; }
    ErrorDialog* errorDialog() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme();
    void showErrorDialog(const QString& text);
    void hideErrorDialog();

    HomeScreen* m_home;
    QPointer<ErrorDialog> m_dialog;
    QString m_startupFailure;
    // The dialog of a start-up failure, open until the process ends.
    QCoro::Task<> m_startupFailureDialog;
};
