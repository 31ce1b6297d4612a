<?php
$s = "<script src=\"//cdn.example/x.js\"></script>";
$t = 'It\'s 输出 // 不是注释';
$u = "C:\\"; // 反斜杠结尾
$v = '\\' . echo;
$w = "他说：\"如果\"" . strtolower("A");
$x = "\n" . '\n';
$y = "未闭合\"
$z = 1
?>