/*
 * Compiles each ignore pattern once into a Rule and tests release paths against the rules in
 * order, stopping at the first match. Literal rules compare strings and components, while wildcard
 * rules use an anchored regular expression built from the glob. matches() splits the path into
 * components once for all rules.
 */
#include "ignore_matcher.h"

namespace {

const QString kAnyComponentPrefix = QStringLiteral("**/");

bool isWildcard(const QString& pattern) {
    return pattern.contains(u'*') || pattern.contains(u'?');
}

bool expressionMatches(const QRegularExpression& expression, const QString& text) {
    return expression.match(text).hasMatch();
}

} // namespace

IgnoreMatcher::IgnoreMatcher(const QStringList& patterns) {
    for (const QString& given : patterns) {
        Rule rule;
        rule.pattern = normalise(given);
        rule.wildcard = isWildcard(rule.pattern);
        if (rule.wildcard) {
            rule.anyComponent = rule.pattern.startsWith(kAnyComponentPrefix);
            rule.expression = globExpression(
                rule.anyComponent ? rule.pattern.mid(kAnyComponentPrefix.size()) : rule.pattern);
        } else {
            // "logs/" gives componentForm "logs", so a trailing slash still matches that folder
            // anywhere in the path.
            rule.componentForm = rule.pattern;
            rule.componentForm.remove(u'/');
        }
        m_patterns.append(rule.pattern);
        m_rules.push_back(std::move(rule));
    }
}

QString IgnoreMatcher::normalise(const QString& pattern) {
    QString result = pattern;
    result.replace(u'\\', u'/');
    return result.trimmed();
}

QRegularExpression IgnoreMatcher::globExpression(const QString& pattern) {
    QString expression;
    QString literal;
    const auto flushLiteral = [&] {
        // Escaping whole runs keeps surrogate pairs together.
        expression += QRegularExpression::escape(literal);
        literal.clear();
    };
    QChar previous;
    for (const QChar c : pattern) {
        if (c == u'*') {
            flushLiteral();
            // "**" matches exactly what "*" matches; written out twice, each further star
            // multiplies the backtracking, and past the engine's match limit a long star run
            // silently failed to match (found by fuzzing).
            if (previous != u'*')
                expression += QStringLiteral("[^/]*");
        } else if (c == u'?') {
            flushLiteral();
            expression += QStringLiteral("[^/]");
        } else {
            literal += c;
        }
        previous = c;
    }
    // The literal after the last wildcard is escaped here, so "*.log" becomes "[^/]*\.log".
    flushLiteral();
    // \A...\z: a "$" anchor would also accept a text that ends in a line feed.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

bool IgnoreMatcher::globMatch(const QString& pattern, const QString& text) {
    return expressionMatches(globExpression(pattern), text);
}

bool IgnoreMatcher::matches(const QString& path) const {
    if (m_rules.empty())
        return false;
    // Backslashes become slashes so Windows-style paths split the same way; an empty path gives
    // one empty component.
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    const QStringList components = normalised.split(u'/');
    for (const Rule& rule : m_rules) {
        if (ruleMatches(rule, normalised, components))
            return true;
    }
    return false;
}

bool IgnoreMatcher::ruleMatches(const Rule& rule, const QString& path,
                                const QStringList& components) {
    // components always holds at least one piece, since split yields one even for empty text, so
    // last() has an element.
    const QString& baseName = components.last();
    // For pattern "build": "src/build/x.o" matches by component, "build/x.o" by the prefix
    // followed by "/", and "a/build" by base name.
    if (!rule.wildcard) {
        return components.contains(rule.componentForm) || path == rule.pattern ||
               (path.startsWith(rule.pattern) && path.size() > rule.pattern.size() &&
                path[rule.pattern.size()] == u'/') ||
               baseName == rule.pattern;
    }
    if (rule.anyComponent) {
        if (expressionMatches(rule.expression, baseName))
            return true;
        for (const QString& component : components) {
            if (expressionMatches(rule.expression, component))
                return true;
        }
        return false;
    }
    if (rule.pattern.contains(u'/'))
        return expressionMatches(rule.expression, path);
    // Without "/", only the base name is tested: "*.log" matches "a/b/c.log".
    return expressionMatches(rule.expression, baseName);
}
