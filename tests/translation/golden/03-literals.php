<?php
echo "如果 否则 输出 都在引号里";
echo '输出';
echo "输出";
$链接 = "<a href='" . $网址 . "'>" . strlen($网址) . "</a>";
$a = '"' . echo . '"';
$b = "它说：'你好'" . strtolower("X");
$null = "";
?>