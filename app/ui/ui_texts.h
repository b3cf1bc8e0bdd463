#pragma once

#include <QString>

// The texts the window shows, in the program's own words, gathered here by the part of the
// window that shows them. The update run's statuses and failures are the run's own texts.
struct UiTexts {
    // Application root.
    static QString applicationTitle() { return QStringLiteral("Pelvoro Güncelleyici"); }
    // A failure of the start-up itself shows on the status line as this, followed by its text.
    static QString errorStatusPrefix() { return QStringLiteral("Error: "); }

    // Home screen.
    static QString initialStatus() { return QStringLiteral("Başlatılıyor..."); }
    // The per-file bar's label, followed by the percentage.
    static QString fileProgressPrefix() { return QStringLiteral("Dosya İndirme: "); }
    // The log line, followed by the log's path.
    static QString logLinePrefix() { return QStringLiteral("Log: "); }
    static QString openFolderTooltip() { return QStringLiteral("Finder'da aç"); }

    // Logo fallback.
    static QString logoFallbackName() { return QStringLiteral("Pelvoro"); }

    // Error dialog.
    static QString errorDialogTitle() { return QStringLiteral("Güncelleme Hatası"); }
    static QString errorDialogExit() { return QStringLiteral("ÇIKIŞ"); }
};
