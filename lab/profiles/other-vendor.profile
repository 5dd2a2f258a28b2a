# A printer of another vendor: answers SNMP like any printer but belongs to no family.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.99999.1.1
sysDescr = Other Vendor LaserPrinter 9000
sysName = OTHER-{i}
sysLocation = Lab rack {i}
printerName = LaserPrinter 9000 #{i}
hrDeviceDescr = LaserPrinter 9000
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
