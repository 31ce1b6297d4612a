<?php
// ZAV SDK tools: everyday helpers.
function อ๘าณืชาๅ($text) {
    return htmlspecialchars($text, ENT_QUOTES);
}
function ฬ๘ืชอ๘ึท($url) {
    header("Location: " . $url);
    exit;
}
