<?php
include "SDK/db/Init.php";

include "SDK/db/Init.php";
 $连接 = 1;
include "SDK/db/Init.php";
 // 数据库(主)
include "SDK/mail/send.php";

include "SDK/a/Init.php";
 include "SDK/b/Init.php";
 echo "两个";
?>