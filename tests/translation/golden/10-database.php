<?php
$连接 = mysqli_connect("localhost", "root", "", "test");
mysqli_set_charset($连接, "utf8");
$结果 = mysqli_query($连接, "SELECT * FROM 用户 WHERE 名字 = '如果'");
while ($行 = mysqli_fetch_assoc($结果)) {
    echo htmlspecialchars($行["名字"]) . "<br>";
}
mysqli_free_result($结果);
mysqli_close($连接);
$库 = new PDO("mysql:host=localhost;dbname=test", "root", "");
$语句 = $库->prepare("SELECT * FROM t WHERE id = ?");
$语句->execute([1]);
$全部 = $语句->fetchAll(PDO::FETCH_ASSOC);
date_default_timezone_set("Asia/Shanghai");
echo date("Y-m-d");
?>