<?php
// Compares PHP files with what came back of them. Reads lines "before<TAB>after"
// from standard input and prints one line per pair:
//   "unparsed"           the file before does not parse
//   "same"               both parse, to the same tokens apart from whitespace,
//                        comments and empty statements
//   "broken <message>"   the file after does not parse
//   "strings <line>"     a string literal differs (line of the file before)
//   "tokens <line> <before> <after>"  another token differs
// Line ends inside tokens are compared as LF: the editor holds CR LF.

function significant(string $code): array {
    $tokens = [];
    foreach (token_get_all($code, TOKEN_PARSE) as $t) {
        if (is_array($t)) {
            if (in_array($t[0], [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT], true)) {
                continue;
            }
            $tokens[] = [$t[0], str_replace("\r\n", "\n", $t[1]), $t[2]];
        } else {
            $tokens[] = [$t, $t, 0];
        }
    }
    // An empty statement: a ";" right after the end of a statement or block,
    // a label's ":" or the open tag.
    $kept = [];
    foreach ($tokens as $t) {
        $prev = end($kept);
        if ($t[0] === ';' && $prev !== false &&
            (in_array($prev[0], [';', '{', '}', ':'], true) || $prev[0] === T_OPEN_TAG)) {
            continue;
        }
        $kept[] = $t;
    }
    return $kept;
}

function isString($kind): bool {
    return in_array($kind, [T_CONSTANT_ENCAPSED_STRING, T_ENCAPSED_AND_WHITESPACE, T_INLINE_HTML,
                            T_START_HEREDOC, T_END_HEREDOC], true) || $kind === '"' || $kind === '`';
}

function shown($t): string {
    return is_int($t[0]) ? token_name($t[0]) . ':' . json_encode($t[1]) : json_encode($t[1]);
}

while (($line = fgets(STDIN)) !== false) {
    [$before, $after] = explode("\t", rtrim($line, "\n"));
    try {
        $a = significant(file_get_contents($before));
    } catch (ParseError $e) {
        echo "unparsed\n";
        continue;
    }
    try {
        $b = significant(file_get_contents($after));
    } catch (ParseError $e) {
        echo "broken line ", $e->getLine(), ": ", $e->getMessage(), "\n";
        continue;
    }
    $verdict = "same";
    $n = max(count($a), count($b));
    for ($i = 0; $i < $n; ++$i) {
        $x = $a[$i] ?? [null, '', 0];
        $y = $b[$i] ?? [null, '', 0];
        if ($x[0] === $y[0] && $x[1] === $y[1]) {
            continue;
        }
        $verdict = (isString($x[0]) || isString($y[0]) ? "strings " : "tokens ") . $x[2] . " " . shown($x) .
                   " " . shown($y);
        break;
    }
    echo $verdict, "\n";
}
