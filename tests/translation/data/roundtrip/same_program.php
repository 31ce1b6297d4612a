<?php
// Compares PHP files with what came back of them. Reads lines "before<TAB>after"
// or "before<TAB>after<TAB>gbk<TAB>again" from standard input, where gbk is the
// GBK build of the same program (it carries the charset settings, the text of
// the file named by the first argument) and again the GBK build of gbk opened
// as GBK, and prints one line per line read:
//   "unparsed"           the file before does not parse
//   "same"               both parse, to the same tokens apart from whitespace,
//                        comments and empty statements
//   "broken <message>"   the file after does not parse
//   "strings <line>"     a string literal differs (line of the file before)
//   "tokens <line> <before> <after>"  another token differs
//   "gbk-<verdict>"      gbk, without the settings and read as GBK, against before
//   "again-<verdict>"    again against gbk
//   "gbk-settings"       gbk does not hold the settings once after "<?php"
//   "gbk-compile"        gbk parses but does not compile (a declare or
//                        namespace statement no longer comes first); needs
//                        OPcache (php -d opcache.enable_cli=1), else unchecked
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

// The verdict on $after against the tokens $a of the file before.
function compared(array $a, string $after): string {
    try {
        $b = significant($after);
    } catch (ParseError $e) {
        return "broken line " . $e->getLine() . ": " . $e->getMessage();
    }
    $n = max(count($a), count($b));
    for ($i = 0; $i < $n; ++$i) {
        $x = $a[$i] ?? [null, '', 0];
        $y = $b[$i] ?? [null, '', 0];
        if ($x[0] === $y[0] && $x[1] === $y[1]) {
            continue;
        }
        return (isString($x[0]) || isString($y[0]) ? "strings " : "tokens ") . $x[2] . " " . shown($x) . " " .
               shown($y);
    }
    return "same";
}

$settings = isset($argv[1]) ? file_get_contents($argv[1]) : '';
while (($line = fgets(STDIN)) !== false) {
    $files = explode("\t", rtrim($line, "\n"));
    try {
        $a = significant(file_get_contents($files[0]));
    } catch (ParseError $e) {
        echo "unparsed\n";
        continue;
    }
    $verdict = compared($a, file_get_contents($files[1]));
    if ($verdict === "same" && count($files) === 4) {
        $gbk = file_get_contents($files[2]);
        $at = strpos($gbk, " " . $settings);
        if ($at === false || substr_count($gbk, $settings) !== 1 || strpos($gbk, "<?php") > $at) {
            $verdict = "gbk-settings";
        } elseif (function_exists('opcache_compile_file') && !@opcache_compile_file($files[2])) {
            $verdict = "gbk-compile";
        } else {
            $without = substr_replace($gbk, "", $at, strlen($settings) + 1);
            $verdict = compared($a, mb_convert_encoding($without, "UTF-8", "CP936"));
            if ($verdict !== "same") {
                $verdict = "gbk-" . $verdict;
            } else {
                try {
                    $verdict = compared(significant($gbk), file_get_contents($files[3]));
                } catch (ParseError $e) {
                    $verdict = "broken line " . $e->getLine() . ": " . $e->getMessage();
                }
                if ($verdict !== "same") {
                    $verdict = "again-" . $verdict;
                }
            }
        }
    }
    echo $verdict, "\n";
}
