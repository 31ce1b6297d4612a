<?php
echo md5("a") . base64_encode("b");
$x = md5("c");
$y = isset($_GET["a"]) ? $_GET["a"] : null;
$z = true and false;
?>