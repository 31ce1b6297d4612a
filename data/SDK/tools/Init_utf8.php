<?php
// ZAV SDK tools: everyday helpers.
function 网页转义($text) {
    return htmlspecialchars($text, ENT_QUOTES);
}
function 跳转网址($url) {
    header("Location: " . $url);
    exit;
}
