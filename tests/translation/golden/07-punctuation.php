<?php
echo("全角","引号");;
$array = array(1,2,3);
if($a){
}
?>