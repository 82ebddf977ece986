/*
 * Works out a prompt's answer from its text alone. A prompt ending in ", ?" continues a sequence
 * by its last difference, one ending in " = ?" is evaluated with products before sums, and other
 * endings give nullopt.
 */
#include "support/problem_answer.h"

#include <QStringList>

namespace albrisa::test {

std::optional<long long> answerTo(const QString& prompt) {
    if (prompt.endsWith(QStringLiteral(", ?"))) {
        const QStringList terms = prompt.chopped(3).split(QStringLiteral(", "));
        if (terms.size() < 2) {
            return std::nullopt;
        }
        // The last step is repeated: 13, 17 gives 17 + (17 − 13) = 21.
        const long long last = terms.last().toLongLong();
        return last + (last - terms[terms.size() - 2].toLongLong());
    }
    if (!prompt.endsWith(QStringLiteral(" = ?"))) {
        return std::nullopt;
    }
    // Sums of products: each term is a product, each sign applies to the term after it.
    const QStringList tokens = prompt.chopped(4).split(QLatin1Char(' '));
    // For 7 × 8 − 5 the product reaches 56, the minus moves it into the sum and sets the sign to
    // −1, and the return adds −5: 51.
    long long sum = 0;
    long long product = 1;
    int sign = 1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        if (token == QStringLiteral("×")) {
            continue;
        }
        if (token == QStringLiteral("+") || token == QStringLiteral("−")) {
            sum += sign * product;
            product = 1;
            sign = token == QStringLiteral("+") ? 1 : -1;
            continue;
        }
        bool number = false;
        product *= token.toLongLong(&number);
        if (!number) {
            return std::nullopt;
        }
    }
    return sum + sign * product;
}

} // namespace albrisa::test
