#pragma once

#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Decides which release files the publisher leaves out. Literal patterns match whole path
// components, the whole path or a folder given from the root; wildcard patterns ("*", "?") are
// anchored regular expressions tested against the base name, the whole path or, after a leading
// "**/", every component.
class IgnoreMatcher {
public:
    explicit IgnoreMatcher(const QStringList& patterns);

    // Every "\" becomes "/", then surrounding white space goes.
    static QString normalise(const QString& pattern);

    // The anchored expression of a wildcard pattern: "*" is "[^/]*", "?" is "[^/]", everything
    // else stands for itself.
    static QRegularExpression globExpression(const QString& pattern);
    static bool globMatch(const QString& pattern, const QString& text);

    bool matches(const QString& path) const;

    const QStringList& patterns() const { return m_patterns; }

private:
    struct Rule {
        QString pattern;
        bool wildcard = false;
        // Literal: the pattern without any "/", compared with each component.
        QString componentForm;
        // Wildcard: built once; for a leading "**/" from the rest of the pattern.
        QRegularExpression expression;
        bool anyComponent = false;
    };

    static bool ruleMatches(const Rule& rule, const QString& path, const QStringList& components);

    QStringList m_patterns;
    std::vector<Rule> m_rules;
};
