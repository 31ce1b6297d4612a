include "SDK/db/Init.php";

include "SDK/db/Init.php";
 // 备用(旧)
内部ZAV引入SDK
$x = 1;